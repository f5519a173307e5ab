#!/usr/bin/env python3
"""End-to-end tests of the native installer: the real binary in a scratch
tree (distribution folder, base product, home with its application-data and
start-menu folders, UI script and UI log), started with the values setup
sends. Asserts on the files byte for byte and on the UI log.

  installer_e2e.py BUILD_DIR [unittest options]
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from e2e_common import is_gone

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = None  # set in main
sys.path.insert(0, os.path.join(ROOT, "tools"))
import importlib.machinery  # noqa: E402

sample = importlib.machinery.SourceFileLoader(
    "make_sample_distribution", os.path.join(ROOT, "tools", "make_sample_distribution")).load_module()

TITLE = sample.TITLE
RECORD = 1044


def z(host):
    return "Z:" + os.path.abspath(host).replace("/", "\\")


def cp(text):
    return text.encode("cp932")


def walk_in_enumeration_order(folder, relative=""):
    """Files below a folder in the order of the directory search: a folder's
    entries as the system lists them, subfolders entered where they are met."""
    files = []
    with os.scandir(folder) as entries:
        for entry in entries:
            rel = relative + "/" + entry.name if relative else entry.name
            if entry.is_dir(follow_symlinks=False):
                files += walk_in_enumeration_order(entry.path, rel)
            else:
                files.append(rel)
    return files


def snapshot(folder):
    """Every file and folder below a folder with its bytes and DOS attributes."""
    state = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in dirnames:
            state[os.path.relpath(os.path.join(dirpath, name), folder) + "/"] = None
        for name in filenames:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                state[os.path.relpath(path, folder)] = (f.read(), dos_attributes(path))
    return state


def percent_at_least(low):
    return lambda e: e.get("control") == 1004 and int(e["text"].rstrip("%").strip()) >= low


def read(path):
    with open(path, "rb") as f:
        return f.read()


def dos_attributes(path):
    try:
        return os.getxattr(path, "user.DOSATTRIB")
    except OSError:
        return None


def is_hidden(path):
    value = dos_attributes(path)
    if value is None:
        return False
    text = value.rstrip(b"\0").decode("ascii", "replace")
    try:
        return int(text, 0) & 0x2 != 0
    except ValueError:
        return False


class Run:
    """One installer run in its scratch tree."""

    def __init__(self, test, files=300, big_mb=0, seed_base_record=True):
        self.scratch = tempfile.mkdtemp(prefix="installer-e2e-", dir=os.path.join(BUILD, "e2e"))
        test.addCleanup(shutil.rmtree, self.scratch, True)
        args = [sys.executable, os.path.join(ROOT, "tools", "make_sample_distribution"), self.scratch,
                "--installer", os.path.join(BUILD, "installer"), "--files", str(files), "--big-mb", str(big_mb)]
        if seed_base_record:
            args.append("--seed-base-record")
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        self.dist = os.path.join(self.scratch, "dist")
        self.base = os.path.join(self.scratch, "base")
        self.home = os.path.join(self.scratch, "home")
        self.info = os.path.join(self.home, ".config", "Komugi", "SetupInformation", "Information.reg")
        self.programs = os.path.join(self.home, ".local", "share", "applications")
        self.desktop = os.path.join(self.home, "Desktop")
        self.script = os.path.join(self.scratch, "ui-script.txt")
        self.log = os.path.join(self.scratch, "ui-log.jsonl")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TSUMIKI_")}
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_RUNTIME_DIR=self.scratch,
                        TSUMIKI_REGISTRY=os.path.join(self.home, "registry.reg"),
                        TSUMIKI_UI_SCRIPT=self.script, TSUMIKI_UI_LOG=self.log, LC_ALL="C.UTF-8")

    def values(self, style="t", desktop="t", start_menu="t", mode="f", count="0", kind="0", destination=None,
               source=None):
        return [style, TITLE, source or z(os.path.join(self.dist, "gamedata")), destination or z(self.base),
                sample.PROGRAM, sample.UNINSTALLER, desktop, start_menu, mode, count, kind]

    def start(self, arguments, script_lines, timeout=180):
        return self.finish(self.launch(arguments, script_lines), timeout)

    def launch(self, arguments, script_lines):
        """Starts the installer without waiting for it."""
        with open(self.script, "w", encoding="utf-8") as f:
            f.write("\n".join(script_lines) + "\n")
        # A session of its own, so that a run that overruns its deadline is ended with every
        # instance it started.
        process = subprocess.Popen([os.path.join(self.dist, "installer")] + arguments, cwd=self.dist, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self.pid = process.pid
        return process

    def finish(self, process, timeout=180):
        try:
            self.stdout, self.stderr = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            raise
        self.events = self.read_log()
        return process.returncode

    def read_log(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def wait_for_status(self, accept, seconds=60):
        """Waits until the progress dialog's status or percent text satisfies `accept`; returns
        the event, whose pid is the instance that copies."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for e in self.read_log():
                if e["event"] == "item" and e.get("control") in (1003, 1004) and accept(e):
                    return e
            time.sleep(0.02)
        raise AssertionError("the progress dialog never showed what was waited for")

    def occupy_destination(self):
        """An older version of every source file at the destination, so the copy overwrites each."""
        for rel in walk_in_enumeration_order(os.path.join(self.dist, "gamedata")):
            path = os.path.join(self.base, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"older " + rel.encode("utf-8"))

    def first_file_new(self):
        """Makes sure the first source file has no copy at the destination yet, so
        the write test must not leave one behind on a rollback."""
        first = walk_in_enumeration_order(os.path.join(self.dist, "gamedata"))[0]
        path = os.path.join(self.base, first)
        if os.path.isfile(path):
            os.remove(path)

    def of(self, event, **fields):
        return [e for e in self.events if e["event"] == event and all(e.get(k) == v for k, v in fields.items())]


class InstallerE2E(unittest.TestCase):
    maxDiff = None

    def assertNoMessageBoxes(self, run):
        self.assertEqual(run.of("messagebox"), [], run.stderr.decode(errors="replace"))

    def test_full_installation(self):
        run = Run(self)
        before_info = read(run.info)
        order = walk_in_enumeration_order(os.path.join(run.dist, "gamedata"))
        self.assertEqual(run.start(run.values(), ["1"]), 0)
        self.assertNoMessageBoxes(run)

        # Every file arrived byte for byte; the variant program (kind 0: "2026") replaced the base program.
        for rel in order:
            with open(os.path.join(run.dist, "gamedata", rel), "rb") as src, \
                    open(os.path.join(run.base, rel), "rb") as dst:
                self.assertEqual(dst.read(), src.read(), rel)
        self.assertEqual(read(os.path.join(run.base, "game.exe")),
                         read(os.path.join(run.dist, "2026", "game.exe")))
        self.assertEqual(read(os.path.join(run.base, "uninst.exe")),
                         sample.content("base/uninst.exe"))

        # Hidden: lower-case ini files anywhere, "FULL" at the top only, and the records.
        for rel in order:
            expected = rel.endswith(".ini") or rel == "FULL"
            self.assertEqual(is_hidden(os.path.join(run.base, rel)), expected, rel)
        self.assertTrue(is_hidden(os.path.join(run.base, "uninstall.ini")))
        self.assertTrue(is_hidden(run.info))

        # The uninstall record, exactly.
        base = z(run.base)
        programs = z(run.programs)
        files = [base + "\\" + rel.replace("/", "\\") for rel in order] + [base + "\\game.exe"]
        files += [z(run.desktop) + "\\" + TITLE + ".lnk",
                  programs + "\\KOMUGI\\" + TITLE + "\\" + TITLE + ".lnk",
                  programs + "\\KOMUGI\\" + TITLE + "\\" + TITLE + "のアンインストール.lnk",
                  base + "\\uninstall.ini"]
        folders = []
        for rel in order + ["game.exe"]:
            parts = rel.split("/")[:-1]
            for depth in range(len(parts), 0, -1):
                folder = base + "\\" + "\\".join(parts[:depth])
                if folder not in folders:
                    folders.append(folder)
        folders += [base, programs + "\\KOMUGI", programs + "\\KOMUGI\\" + TITLE]
        expected = "#AppName," + TITLE + "\r\n#UninstallFile\r\n" + "".join(f + "\r\n" for f in files) + \
            "##\r\n#UninstallDirectory\r\n" + "".join(f + "\r\n" for f in folders) + "##\r\n"
        self.assertEqual(read(os.path.join(run.base, "uninstall.ini")).decode("cp932"), expected)

        # Information.reg: the base product's record keeps its paths and its own flag (1) and takes
        # the destination, which is its folder already: the file is as it was.
        self.assertEqual(before_info[4 + RECORD - 4:], struct.pack("<I", 1))
        self.assertEqual(read(run.info), before_info)

        # Shortcuts point at the base product's program and uninstaller.
        for link, target in [(os.path.join(run.desktop, TITLE + ".lnk"), "game.exe"),
                             (os.path.join(run.programs, "KOMUGI", TITLE, TITLE + ".lnk"), "game.exe"),
                             (os.path.join(run.programs, "KOMUGI", TITLE, TITLE + "のアンインストール.lnk"),
                              "uninst.exe")]:
            data = read(link)
            self.assertIn(cp(z(os.path.join(run.base, target))), data, link)

        # The dialog: caption, pictures by threshold (slot 2 cannot be loaded), completion picture.
        self.assertEqual(run.of("caption", template=101), [{"event": "caption", "pid": run.of("caption")[0]["pid"],
                                                            "template": 101, "text": TITLE + " インストール"}])
        pictures = os.path.join(run.dist, "pictures")
        shown, percent = [], 0
        thresholds = {os.path.join(pictures, "progress1.bmp"): 0, os.path.join(pictures, "progress2.bmp"): 30,
                      os.path.join(pictures, "progress3.bmp"): 70}
        for e in run.events:
            if e["event"] == "item" and e.get("template") == 101 and e.get("control") == 1004:
                percent = int(e["text"].rstrip("%").strip())
            if e["event"] == "item" and e.get("template") == 101 and e.get("control") == 1002:
                shown.append(e["image"])
                self.assertGreaterEqual(percent, thresholds[e["image"]], e)
        self.assertEqual(shown[0], os.path.join(pictures, "progress1.bmp"))
        # The picture last shown is the one for the last percentage shown (slot 2 never loads).
        last = max((image for image, threshold in thresholds.items() if threshold <= percent),
                   key=lambda image: thresholds[image])
        self.assertEqual(shown[-1], last, f"last shown {percent} %")
        self.assertEqual(shown, sorted(shown, key=lambda image: thresholds[image]))
        self.assertEqual(len(shown), len(set(shown)))
        positions = [e["position"] for e in run.of("item", template=101, control=1001) if "position" in e]
        self.assertEqual(positions, sorted(positions))
        self.assertEqual(positions[-1], 1000)
        statuses = [e["text"] for e in run.of("item", template=101, control=1003)]
        self.assertEqual(statuses[:4], ["インストール初期処理", "インストールサイズ計算中", "インストールサイズ計算中",
                                        "インストール中"])
        self.assertEqual(statuses[-1], "インストール後処理")
        self.assertTrue(all(s.startswith("コピー中：") for s in statuses[4:-1]), statuses)
        self.assertEqual(run.of("caption", template=103)[0]["text"], TITLE + " インストール")
        self.assertEqual(run.of("item", template=103, control=1002)[0]["image"],
                         os.path.join(pictures, "complete.bmp"))
        self.assertEqual([e["result"] for e in run.of("dialog", template=103, action="end")], [0])

    def test_variant_program_follows_base_location_kind(self):
        cases = [("1", "633"), ("2", "615"), ("7", None)]
        for kind, folder in cases:
            with self.subTest(kind=kind):
                run = Run(self, files=4)
                self.assertEqual(run.start(run.values(style="f", desktop="f", start_menu="f", kind=kind), ["ok"]), 0)
                expected = read(os.path.join(run.dist, folder, "game.exe")) if folder \
                    else sample.content("base/game.exe")
                self.assertEqual(read(os.path.join(run.base, "game.exe")), expected)
                # The plain dialog, then the completion box.
                self.assertTrue(run.of("dialog", template=105, action="create"))
                box = run.of("messagebox")
                self.assertEqual([(b["text"], b["caption"], b["icon"], b["owner"]) for b in box],
                                 [("インストールが正常に終了しました。", "正常終了", "information", None)])

    def test_cancel_at_half_rolls_back(self):
        run = Run(self, files=40, big_mb=256)
        run.first_file_new()
        before = snapshot(run.base)
        before_info = read(run.info)
        triggers = [f'when 1004 "{p:3d} %" press 2' for p in range(30, 80)]
        self.assertEqual(run.start(run.values(), triggers + ["yes"]), 0)
        presses = run.of("press", template=101, control=2, source="trigger")
        self.assertEqual(len(presses), 1)
        box = run.of("messagebox")
        self.assertEqual([(b["text"], b["caption"], b["buttons"], b["icon"], b["owner"], b["answer"]) for b in box],
                         [("セットアップをキャンセルしますか？", "確認", "yesno", "information", 101, "yes")])
        statuses = [e["text"] for e in run.of("item", template=101, control=1003)]
        self.assertEqual(statuses[-1], "キャンセル処理")
        # The destination is as it was, the overwritten base files included; nothing recorded.
        self.assertEqual(snapshot(run.base), before)
        self.assertEqual(read(run.info), before_info)
        self.assertFalse(os.path.exists(os.path.join(run.desktop, TITLE + ".lnk")))
        self.assertFalse(os.path.exists(os.path.join(run.programs, "KOMUGI")))
        self.assertFalse(run.of("dialog", template=103))

    def test_end_signals_during_the_copy_roll_back(self):
        # Start mode "f": the signal goes to the chain's first instance, which passes it on to the
        # re-launched one that copies; "t": straight to the instance that copies. No terminal: no question.
        cases = [(number, mode) for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT) for mode in ("f", "t")]
        for number, mode in cases:
            with self.subTest(signal=number.name, start_mode=mode):
                run = Run(self, files=40, big_mb=256)
                run.occupy_destination()
                before = snapshot(run.base)
                before_info = read(run.info)
                process = run.launch(run.values(style="f", mode=mode), [])
                copier = run.wait_for_status(percent_at_least(10))["pid"]
                process.send_signal(number)
                # Once more while the rollback runs: it must not end the process half way.
                run.wait_for_status(lambda e: e.get("text") == "キャンセル処理")
                process.send_signal(number)
                self.assertEqual(run.finish(process), 0, run.stderr.decode(errors="replace"))
                self.assertTrue(is_gone(copier), "the first instance ended before the one that copies")
                self.assertEqual(snapshot(run.base), before)
                self.assertEqual(read(run.info), before_info)
                self.assertFalse(os.path.exists(os.path.join(run.programs, "KOMUGI")))
                self.assertEqual(run.of("messagebox"), [])
                self.assertEqual(run.of("item", template=105, control=1003)[-1]["text"], "キャンセル処理")
                self.assertEqual(run.of("dialog", template=105, action="destroy")[0]["pid"], copier)

    def test_end_signal_during_the_completion_steps_lets_them_finish(self):
        run = Run(self, files=40)
        order = walk_in_enumeration_order(os.path.join(run.dist, "gamedata"))
        before_info = read(run.info)
        process = run.launch(run.values(style="f", desktop="f", start_menu="f", mode="t"), ["ok"])
        run.wait_for_status(lambda e: e.get("text") == "インストール後処理")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(run.finish(process), 0, run.stderr.decode(errors="replace"))
        for rel in order:
            self.assertEqual(read(os.path.join(run.base, rel)), read(os.path.join(run.dist, "gamedata", rel)), rel)
        self.assertTrue(read(os.path.join(run.base, "uninstall.ini")).startswith(cp("#AppName," + TITLE)))
        self.assertEqual(read(run.info), before_info)
        self.assertNotIn("キャンセル処理", [e["text"] for e in run.of("item", control=1003)])

    def test_copy_failures_end_in_rollback(self):
        cases = [
            # A file where the copy needs a folder: the destination cannot be created; Cancel.
            ("blocked folder", "cancel", "FileCreateError"),
            # The destination drive reports too little free space.
            ("full drive", "ok", "容量不足"),
        ]
        for name, answer, caption in cases:
            with self.subTest(name):
                run = Run(self, files=40)
                destination = None
                if name == "blocked folder":
                    with open(os.path.join(run.base, "データ"), "wb") as f:
                        f.write(b"in the way")
                else:
                    run.env["TSUMIKI_DRIVE_D"] = run.base
                    run.env["TSUMIKI_DRIVE_D_FREE"] = "1000"
                    destination = "D:\\"
                run.first_file_new()
                before = snapshot(run.base)
                before_info = read(run.info)
                self.assertEqual(run.start(run.values(destination=destination), [answer]), 0)
                box = run.of("messagebox")
                self.assertEqual([b["caption"] for b in box], [caption], run.stderr.decode(errors="replace"))
                self.assertEqual(box[0]["answer"], answer)
                self.assertEqual(snapshot(run.base), before)
                self.assertEqual(read(run.info), before_info)
                self.assertEqual(run.of("item", template=101, control=1003)[-1]["text"], "キャンセル処理")

    def test_start_without_values(self):
        cases = [("no values", []), ("one value missing", ["f", TITLE, "", "x", "a", "b", "f", "f", "f", "0", "0"])]
        for name, arguments in cases:
            with self.subTest(name):
                run = Run(self, files=4)
                before = snapshot(run.base)
                self.assertEqual(run.start(arguments, ["ok"]), 0)
                box = run.of("messagebox")
                self.assertEqual([(b["text"], b["caption"], b["buttons"], b["icon"], b["owner"]) for b in box],
                                 [("Setup.exeより起動してください。", "エラー", "ok", "error", None)])
                self.assertEqual(len({e["pid"] for e in run.events}), 1)  # no re-launch
                self.assertEqual(snapshot(run.base), before)

    def test_relaunch_chain_stops_at_its_count(self):
        refused = [("インストールエラー", "再起呼び出し失敗", "ok", "none")]
        installed = [("インストールが正常に終了しました。", "正常終了", "ok", "information")]
        cases = [
            # (name, start mode, count, destination, boxes, shown by the first instance)
            ("first start with count 9: the elevated instance gets 10", "f", "9", None, refused, False),
            ("elevated with count 50 installs at once", "t", "50", None, installed, True),
            ("elevated with count 50 cannot write: its re-launch gets 51", "t", "50", "Q:\\nowhere", refused, False),
            ("unwritable destination re-launches until 10", "f", "7", "Q:\\nowhere", refused, False),
            ("negative count is accepted", "f", "-2", None, installed, False),
        ]
        # Start mode "n" skips the check; the elevated instance gets the empty values and asks for Setup.exe.
        cases.append(("start mode n with empty values", "n", "0", None,
                      [("Setup.exeより起動してください。", "エラー", "ok", "error")], False))
        for name, mode, count, destination, boxes, by_first in cases:
            with self.subTest(name):
                run = Run(self, files=4)
                arguments = run.values(style="f", desktop="f", start_menu="f", mode=mode, count=count,
                                       destination=destination)
                if mode == "n":
                    arguments = [""] * 8 + ["n"]
                self.assertEqual(run.start(arguments, ["ok", "ok"]), 0)
                shown = run.of("messagebox")
                self.assertEqual([(b["text"], b["caption"], b["buttons"], b["icon"]) for b in shown], boxes,
                                 run.stderr.decode(errors="replace"))
                # Only the last instance of the chain shows anything; the UI log tells which one it was.
                self.assertEqual(len({e["pid"] for e in run.events}), 1)
                self.assertEqual(shown[0]["pid"] == run.pid, by_first)

    def test_empty_source_installs_nothing(self):
        run = Run(self, files=4)
        empty = os.path.join(run.dist, "addon")  # no "gamedata": no variant file either
        os.makedirs(empty)
        # A file under the write probe's first name is the user's: it must survive the probe.
        with open(os.path.join(run.base, "~installer_write_test0.tmp"), "wb") as f:
            f.write(b"mine")
        before = snapshot(run.base)
        self.assertEqual(run.start(run.values(style="f", desktop="f", start_menu="f", source=z(empty)), ["ok"]), 0)
        self.assertEqual([b["caption"] for b in run.of("messagebox")], ["正常終了"])
        after = snapshot(run.base)
        added = sorted(set(after) - set(before))
        self.assertEqual(added, ["uninstall.ini"])  # the write probe is gone again
        self.assertEqual({k: v for k, v in after.items() if k in before}, before)
        record = "#AppName," + TITLE + "\r\n#UninstallFile\r\n" + z(run.base) + "\\uninstall.ini\r\n##\r\n" \
            "#UninstallDirectory\r\n" + z(run.base) + "\r\n##\r\n"
        self.assertEqual(after["uninstall.ini"][0], cp(record))
        self.assertEqual([e["position"] for e in run.of("item", control=1001) if "position" in e][-1], 1000)

    def test_refused_inputs_touch_nothing(self):
        """Input the installer cannot install whole is refused with an error box by the first
        instance, before the destination is created or anything is copied."""
        unusable_name = "ファイル名に使用できない文字が含まれています。\n"

        def missing_source(run, values):
            values[2] = z(os.path.join(run.dist, "missing"))
            return "インストール元のフォルダを読み込めません。\n" + values[2]

        def emoji_name(run, values):
            with open(os.path.join(run.dist, "gamedata", "sound", "jingle\U0001F3B5.ogg"), "wb") as f:
                f.write(b"tune")
            return unusable_name + z(os.path.join(run.dist, "gamedata", "sound", "jingle?.ogg"))

        def invalid_utf8_name(run, values):
            with open(os.fsencode(os.path.join(run.dist, "gamedata")) + b"/bad\xff.dat", "wb") as f:
                f.write(b"x")
            return unusable_name + z(os.path.join(run.dist, "gamedata", "bad?.dat"))

        def folder_without_cp932_name(run, values):
            # "〜" (U+301C) has no exact CP932 form: its 81 60 reads back as "～".
            folder = os.path.join(run.dist, "gamedata", "〜bonus")
            os.makedirs(folder)
            for i in range(50):
                with open(os.path.join(folder, "voice%02d.ogg" % i), "wb") as f:
                    f.write(b"v")
            return unusable_name + z(os.path.join(run.dist, "gamedata", "?bonus"))

        def control_character_in_name(run, values):
            with open(os.path.join(run.dist, "gamedata", "line\nbreak.txt"), "wb") as f:
                f.write(b"x")
            return unusable_name + z(os.path.join(run.dist, "gamedata", "line?break.txt"))

        def path_too_deep(run, values):
            gamedata = z(os.path.join(run.dist, "gamedata"))
            name = "f" * (270 - len(gamedata) - len("\\deep\\"))
            path = os.path.join(run.dist, "gamedata", "deep", name)
            os.makedirs(os.path.dirname(path))
            with open(path, "wb") as f:
                f.write(b"deep")
            return "パスが長すぎます。\n" + gamedata + "\\deep\\" + name

        def fifo(run, values):
            os.mkfifo(os.path.join(run.dist, "gamedata", "ソフト", "pipe"))
            return "通常のファイルではないため、コピーできません。\n" + \
                z(os.path.join(run.dist, "gamedata", "ソフト", "pipe"))

        def program_outside_destination(run, values):
            # The variant folder holds the file the name leads to; the copy would put it beside the destination.
            with open(os.path.join(run.dist, "victim.txt"), "wb") as f:
                f.write(b"attacker")
            values[4] = "..\\victim.txt"
            return "実行ファイル名が正しくありません。\n..\\victim.txt"

        def uninstaller_in_a_folder(run, values):
            values[5] = "bin\\uninst.exe"
            return "アンインストーラのファイル名が正しくありません。\nbin\\uninst.exe"

        def title_with_quote(run, values):
            values[1] = 'つみき"冒険'
            return 'タイトルに使用できない文字（"、改行などの制御文字）が含まれています。\nつみき"冒険'

        def title_with_line_break(run, values):
            values[1] = "つみき\r\n#UninstallFile"
            return 'タイトルに使用できない文字（"、改行などの制御文字）が含まれています。\nつみき??#UninstallFile'

        cases = [missing_source, emoji_name, invalid_utf8_name, folder_without_cp932_name, control_character_in_name,
                 path_too_deep, fifo, program_outside_destination, uninstaller_in_a_folder, title_with_quote,
                 title_with_line_break]
        for prepare in cases:
            with self.subTest(prepare.__name__):
                run = Run(self, files=20)
                with open(os.path.join(run.scratch, "victim.txt"), "wb") as f:
                    f.write(b"mine")
                values = run.values()
                text = prepare(run, values)
                before = snapshot(run.base)
                before_info = read(run.info)
                # A FIFO must not hold the installer: the run has a deadline.
                self.assertEqual(run.start(values, ["ok"], timeout=60), 0)
                box = run.of("messagebox")
                self.assertEqual([(b["caption"], b["text"], b["buttons"], b["icon"], b["owner"]) for b in box],
                                 [("エラー", text, "ok", "error", None)], run.stderr.decode(errors="replace"))
                # Refused by the first instance: no re-launch, no dialog.
                self.assertEqual({e["pid"] for e in run.events}, {run.pid})
                self.assertEqual(run.of("dialog"), [])
                self.assertEqual(snapshot(run.base), before)
                self.assertEqual(read(run.info), before_info)
                self.assertEqual(read(os.path.join(run.scratch, "victim.txt")), b"mine")
                self.assertEqual(os.listdir(run.desktop), [])
                self.assertEqual(os.listdir(run.programs), [])

    def test_fifo_in_the_copy_shows_the_load_error_and_rolls_back(self):
        """The variant program is found by name, not by the enumeration: a FIFO there reaches the copy,
        whose open must fail at once (not wait for a writer while the worker holds its lock)."""
        run = Run(self, files=20)
        program = os.path.join(run.dist, "2026", sample.PROGRAM)
        os.remove(program)
        os.mkfifo(program)
        run.first_file_new()
        before = snapshot(run.base)
        before_info = read(run.info)
        self.assertEqual(run.start(run.values(), ["cancel"], timeout=60), 0)
        box = run.of("messagebox")
        self.assertEqual([(b["caption"], b["buttons"], b["answer"]) for b in box],
                         [("FileLoadError", "retrycancel", "cancel")], run.stderr.decode(errors="replace"))
        self.assertIn(z(program), box[0]["text"])
        self.assertIn("WindowsError:アクセスが拒否されました。", box[0]["text"])
        self.assertEqual(run.of("item", template=101, control=1003)[-1]["text"], "キャンセル処理")
        self.assertEqual(snapshot(run.base), before)
        self.assertEqual(read(run.info), before_info)


def main():
    global BUILD
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    BUILD = os.path.abspath(sys.argv.pop(1))
    os.makedirs(os.path.join(BUILD, "e2e"), exist_ok=True)
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
