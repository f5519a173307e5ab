#!/usr/bin/env python3
"""Checks of the Windows installer's results, made on the Linux side of a
Wine prefix (file bytes, uninstall.ini, Information.reg, the hidden
attribute that Wine keeps in the user.DOSATTRIB extended attribute).

  installer_checks.py seed-record INFO TITLE DEST_WIN PROGRAM_WIN UNINSTALLER_WIN
  installer_checks.py snapshot FOLDER OUT
  installer_checks.py unchanged FOLDER SNAPSHOT
  installer_checks.py installed SOURCE VARIANT_PROGRAM DEST DEST_WIN DESKTOP_WIN PROGRAMS_WIN INFO INFO_BEFORE [UNINSTALL_BEFORE]
  installer_checks.py leftovers FOLDER...

Prints what differs and exits 1 on any difference.
"""
import hashlib
import importlib.machinery
import json
import os
import stat
import struct
import sys

# The record encoding lives once, in the sample distribution's maker.
sample = importlib.machinery.SourceFileLoader(
    "make_sample_distribution",
    os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools",
                 "make_sample_distribution")).load_module()

TITLE = "つみきの冒険"
PROGRAM = "game.exe"
JOURNAL = "~TsumikiInstall.journal"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def dos_attributes(path):
    try:
        text = os.getxattr(path, "user.DOSATTRIB").rstrip(b"\0").decode("ascii", "replace")
        return int(text, 0)
    except (OSError, ValueError):
        return 0


def is_hidden(path):
    return dos_attributes(path) & 0x2 != 0


def is_read_only(path):
    """Wine keeps the read-only attribute as the owner's missing write bit."""
    return not os.stat(path).st_mode & stat.S_IWUSR


def files_in_enumeration_order(folder, relative=""):
    """Files below a folder in the directory search's order under Windows:
    a folder's entries sorted by name without regard to case (as NTFS and
    Wine list them), subfolders entered where met."""
    files = []
    with os.scandir(folder) as entries:
        for entry in sorted(entries, key=lambda e: e.name.upper()):
            rel = relative + "/" + entry.name if relative else entry.name
            if entry.is_dir(follow_symlinks=False):
                files += files_in_enumeration_order(entry.path, rel)
            else:
                files.append(rel)
    return files


class Checker:
    def __init__(self):
        self.faults = []

    def equal(self, what, actual, expected):
        if actual != expected:
            shown_a, shown_e = actual, expected
            if isinstance(actual, bytes) and len(actual) > 200:
                shown_a = f"{len(actual)} bytes sha256 {hashlib.sha256(actual).hexdigest()[:16]}"
                shown_e = f"{len(expected)} bytes sha256 {hashlib.sha256(expected).hexdigest()[:16]}"
            self.faults.append(f"{what}: got {shown_a!r}, expected {shown_e!r}")

    def result(self):
        for fault in self.faults:
            print("FAULT " + fault)
        return 1 if self.faults else 0


def snapshot(folder):
    state = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in dirnames:
            state[os.path.relpath(os.path.join(dirpath, name), folder) + "/"] = None
        for name in filenames:
            path = os.path.join(dirpath, name)
            state[os.path.relpath(path, folder)] = [hashlib.sha256(read(path)).hexdigest(), dos_attributes(path),
                                                    is_read_only(path)]
    return state


def seed_record(info, title, dest, program, uninstaller):
    os.makedirs(os.path.dirname(info), exist_ok=True)
    with open(info, "wb") as f:
        f.write(struct.pack("<I", 1) + sample.information_record(title, dest, program, uninstaller, 1))
    return 0


def leftovers(folders):
    """The installer's own bookkeeping that must not outlive an installation:
    the journal, kept originals and the setup-information file's copies."""
    check = Checker()
    for folder in folders:
        for dirpath, _, filenames in os.walk(folder):
            for name in filenames:
                if name == JOURNAL or ".tsumiki-" in name:
                    check.faults.append("left behind: " + os.path.join(dirpath, name))
    return check.result()


def installed(source, variant_program, dest, dest_win, desktop_win, programs_win, info, info_before,
              uninstall_before=None):
    check = Checker()
    order = files_in_enumeration_order(source)
    for rel in order:
        check.equal("bytes of " + rel, read(os.path.join(dest, rel)), read(os.path.join(source, rel)))
    # The variant program replaces the one of the source and the base product's.
    check.equal("bytes of " + PROGRAM, read(os.path.join(dest, PROGRAM)), read(variant_program))

    # Hidden: lower-case ini files anywhere, "FULL" at the top only, and the records.
    for rel in order:
        check.equal("hidden " + rel, is_hidden(os.path.join(dest, rel)), rel.endswith(".ini") or rel == "FULL")
    check.equal("hidden uninstall.ini", is_hidden(os.path.join(dest, "uninstall.ini")), True)
    check.equal("hidden Information.reg", is_hidden(info), True)

    # The uninstall record: files in copy order, the shortcuts, itself; folders deepest first.
    files = [dest_win + "\\" + rel.replace("/", "\\") for rel in order] + [dest_win + "\\" + PROGRAM]
    files += [desktop_win + "\\" + TITLE + ".lnk",
              programs_win + "\\KOMUGI\\" + TITLE + "\\" + TITLE + ".lnk",
              programs_win + "\\KOMUGI\\" + TITLE + "\\" + TITLE + "のアンインストール.lnk",
              dest_win + "\\uninstall.ini"]
    folders = []
    for rel in order + [PROGRAM]:
        parts = rel.split("/")[:-1]
        for depth in range(len(parts), 0, -1):
            folder = dest_win + "\\" + "\\".join(parts[:depth])
            if folder not in folders:
                folders.append(folder)
    folders += [dest_win, programs_win + "\\KOMUGI", programs_win + "\\KOMUGI\\" + TITLE]
    expected = "#AppName," + TITLE + "\r\n#UninstallFile\r\n" + "".join(f + "\r\n" for f in files) + \
        "##\r\n#UninstallDirectory\r\n" + "".join(f + "\r\n" for f in folders) + "##\r\n"
    # Appended after what an earlier installation left, exactly once.
    earlier = read(uninstall_before).decode("cp932") if uninstall_before else ""
    expected = earlier + expected
    actual = read(os.path.join(dest, "uninstall.ini"))
    if actual != expected.encode("cp932"):
        check.equal("uninstall.ini", actual.decode("cp932", "replace").split("\r\n"), expected.split("\r\n"))

    # Information.reg: the base product's record keeps its paths and its flag.
    check.equal("Information.reg", read(info), read(info_before))
    return check.result()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    command, args = sys.argv[1], sys.argv[2:]
    if command == "seed-record" and len(args) == 5:
        return seed_record(*args)
    if command == "snapshot" and len(args) == 2:
        with open(args[1], "w", encoding="utf-8") as f:
            json.dump(snapshot(args[0]), f, ensure_ascii=False, indent=0, sort_keys=True)
        return 0
    if command == "unchanged" and len(args) == 2:
        check = Checker()
        with open(args[1], encoding="utf-8") as f:
            before = json.load(f)
        after = snapshot(args[0])
        for name in sorted(set(before) | set(after)):
            check.equal(name, after.get(name, "missing"), before.get(name, "missing"))
        return check.result()
    if command == "installed" and len(args) in (8, 9):
        return installed(*args)
    if command == "leftovers" and args:
        return leftovers(args)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
