#!/usr/bin/env python3
"""Crash sweep of the native installer: the real binary (a build made for
tests, which reads TSUMIKI_FAULT) is ended with SIGKILL at a spread of points
of an installation over a base product with files of its own (during the
copy of the first, middle and last file, while an original is moved aside,
during each record write, during the commit, during a rollback). Started
again, it finishes the interrupted installation first: the user's files are
back as they were (or complete, when the commit had finished), and the next
installation succeeds. Then a full disk on a small tmpfs, during the copy and
during each record write, ends in a rollback with a box.

  crash_e2e.py BUILD_DIR [unittest options]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import importlib.machinery

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
e2e = importlib.machinery.SourceFileLoader(
    "installer_e2e", os.path.join(ROOT, "tests", "e2e", "installer_e2e.py")).load_module()

ROLLED_BACK = "前回のインストールが中断されていたため、インストール前の状態に戻しました。"
COMPLETED = "前回のインストールの後処理が中断されていたため、その処理を完了しました。"


def tree_state(folder, scratch):
    """Every file and folder below `folder`: bytes (with the scratch path made
    neutral, so that two scratch trees compare), DOS attributes, mode and
    last write time of files that existed before the run."""
    state = {}
    if not os.path.isdir(folder):
        return state
    neutral = [(p.encode("cp932"), b"<S>") for p in (e2e.z(scratch), scratch)]
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in dirnames:
            path = os.path.join(dirpath, name)
            state[os.path.relpath(path, folder) + "/"] = e2e.dos_attributes(path)
        for name in filenames:
            path = os.path.join(dirpath, name)
            data = e2e.read(path)
            for old, new in neutral:
                data = data.replace(old, new)
            if name.endswith(".lnk"):
                # A link holds its target's times; its own test reads it whole.
                data = b"<link of %d bytes>" % len(data)
            info = os.stat(path)
            # Times as Windows keeps them: in units of 100 ns.
            state[os.path.relpath(path, folder)] = (data, e2e.dos_attributes(path), info.st_mode,
                                                    info.st_mtime_ns // 100)
    return state


def difference(expected, actual):
    """The entries that differ, one line each."""
    lines = []
    for place in sorted(set(expected) | set(actual)):
        a, b = expected.get(place, {}), actual.get(place, {})
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                describe = lambda v: "absent" if v is None else (f"{len(v[0])} bytes, attr {v[1]}, mode {oct(v[2])}"
                                                                 + (f", time {v[3]}" if len(v) > 3 else "")
                                                                 if isinstance(v, tuple) else f"folder {v}")
                if key.endswith(".ini") and isinstance(a.get(key), tuple) and isinstance(b.get(key), tuple):
                    import difflib
                    lines += list(difflib.unified_diff(a[key][0].decode("cp932", "replace").splitlines(),
                                                       b[key][0].decode("cp932", "replace").splitlines(),
                                                       lineterm="", n=0))[:12]
                lines.append(f"{place}/{key}: {describe(a.get(key))} -> {describe(b.get(key))}")
    return "\n".join(lines)


def without_times(state):
    return {place: {k: (v[:3] if isinstance(v, tuple) else v) for k, v in entries.items()}
            for place, entries in state.items()}


class Installation(e2e.Run):
    """A scratch tree whose base product holds files the installation replaces,
    read-only and hidden ones among them, and an uninstall record without its
    last line break."""

    def __init__(self, test):
        super().__init__(test, files=24, big_mb=3)
        files = e2e.walk_in_enumeration_order(os.path.join(self.dist, "gamedata"))
        for index, rel in enumerate(files[::5]):
            path = os.path.join(self.base, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"the user's own " + rel.encode())
            if index % 2:
                os.chmod(path, 0o444)
                os.setxattr(path, "user.DOSATTRIB", b"0x3")
        with open(os.path.join(self.base, "uninstall.ini"), "wb") as f:
            f.write(b"#AppName,Base\r\n#UninstallFile\r\n##")
        self.places = [self.base, os.path.dirname(self.info), self.desktop, self.programs]

    def state(self):
        labels = ["base", "information", "desktop", "programs"]
        return {label: tree_state(place, self.scratch) for label, place in zip(labels, self.places)}

    def install(self, script, fault=None, counts=None, timeout=180):
        """The elevated instance, started directly (start mode "t")."""
        env = dict(self.env)
        if fault:
            env["TSUMIKI_FAULT"] = fault
        if counts:
            env["TSUMIKI_FAULT_COUNTS"] = counts
        with open(self.script, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        if os.path.exists(self.log):
            os.remove(self.log)
        process = subprocess.run([os.path.join(self.dist, "installer")] + self.values(mode="t"), cwd=self.dist,
                                 env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=timeout)
        self.events = []
        if os.path.exists(self.log):
            import json
            with open(self.log, encoding="utf-8") as f:
                self.events = [json.loads(line) for line in f]
        return process.returncode

    def boxes(self):
        return [(e["caption"], e["text"]) for e in self.of("messagebox")]


# Answers for a whole installation and for one cancelled at its start.
INSTALL = ["1"]
CANCEL = ['when 1003 "インストール中" press 2', "yes"]
RECOVERY = ["ok"]


class CrashSweep(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        # The complete state, and how often each operation is called on the way.
        holder = unittest.TestCase()
        cls.reference = Installation(holder)
        counts = os.path.join(cls.reference.scratch, "counts.txt")
        assert cls.reference.install(["1"], counts=counts) == 0, cls.reference.boxes()
        with open(counts) as f:
            cls.calls = {name: int(n) for name, n in (line.split() for line in f)}
        cls.complete = without_times(cls.reference.state())
        cls.holder = holder

    @classmethod
    def tearDownClass(cls):
        cls.holder.doCleanups()

    def crash_and_recover(self, fault, first_script=INSTALL):
        run = Installation(self)
        before = run.state()
        code = run.install(first_script, fault=fault + ":crash")
        self.assertEqual(code, -9, f"{fault}: the installer was not ended at the fault ({run.boxes()})")
        journal = os.path.join(run.base, "~TsumikiInstall.journal")
        # A journal torn while it was begun holds no step: nothing to say.
        interrupted = os.path.exists(journal) and os.path.getsize(journal) >= len(b"TSUMIKI-INSTALL-JOURNAL 1\n")

        # The next start finishes the interrupted installation; the new one,
        # cancelled at once, leaves what recovery left.
        self.assertEqual(run.install((RECOVERY if interrupted else []) + CANCEL), 0)
        recovered = run.boxes()
        after_recovery = run.state()
        said = recovered[0][1] if recovered and recovered[0][1] in (ROLLED_BACK, COMPLETED) else None
        if said is None:
            # Killed before the journal held a step: nothing had changed.
            self.assertTrue(after_recovery == before, fault + "\n" + difference(before, after_recovery))
            outcome = "nothing to do"
        elif said == COMPLETED:
            self.assertTrue(without_times(after_recovery) == self.complete,
                            fault + "\n" + difference(self.complete, without_times(after_recovery)))
            outcome = "completed"
        else:
            self.assertTrue(after_recovery == before, fault + "\n" + difference(before, after_recovery))
            outcome = "rolled back"
        # No kept original and no journal stay behind.
        for dirpath, _, filenames in os.walk(run.base):
            self.assertEqual([n for n in filenames if ".tsumiki-" in n or n.endswith(".journal")], [], dirpath)

        # And the following installation succeeds: no box, the completion dialog.
        self.assertEqual(run.install(INSTALL), 0)
        final = without_times(run.state())
        expected = self.complete
        if outcome == "completed":
            # Installed twice: the uninstall record holds a block for each.
            block = final["base"]["uninstall.ini"][0]
            self.assertEqual(block.count(b"#AppName," + e2e.TITLE.encode("cp932")), 2)
            expected = {place: dict(entries) for place, entries in self.complete.items()}
            expected["base"]["uninstall.ini"] = final["base"]["uninstall.ini"]
        self.assertTrue(final == expected, fault + "\n" + difference(expected, final))
        self.assertEqual(run.boxes(), [])
        self.assertTrue(run.of("dialog", template=103, action="end"), fault)
        return outcome

    def test_killed_at_a_spread_of_points(self):
        writes = self.calls["WriteFile"]
        points = [
            ("first file", "WriteFile:1"),
            ("middle file", f"WriteFile:{writes // 2}"),
            ("late in the copy", f"WriteFile:{writes - 12}"),
            ("moving an original aside", "MoveFile:1"),
            ("moving the last original aside", f"MoveFile:{self.calls['MoveFile']}"),
            ("replacing Information.reg", "ReplaceFile:1"),
            ("setting the hidden attributes", "SetFileAttributes:1"),
        ]
        # Each flush after the copy: the kept Information.reg, its notes, the
        # new Information.reg, the uninstall record and the commit mark.
        flushes = self.calls["FlushFileBuffers"]
        points += [(f"flush {n} of {flushes}", f"FlushFileBuffers:{n}") for n in range(max(1, flushes - 6), flushes + 1)]
        # The commit deletes the kept originals, then the journal.
        deletes = self.calls["DeleteFile"]
        points += [(f"commit, delete {n} of {deletes}", f"DeleteFile:{n}") for n in range(max(1, deletes - 3), deletes + 1)]
        outcomes = {}
        for what, fault in points:
            with self.subTest(what, fault=fault):
                outcomes[fault] = self.crash_and_recover(fault)
        self.assertIn("rolled back", outcomes.values())
        self.assertIn("completed", outcomes.values())
        print(f"\ncrash sweep: {len(points)} points, "
              f"{sum(1 for o in outcomes.values() if o == 'rolled back')} rolled back, "
              f"{sum(1 for o in outcomes.values() if o == 'completed')} completed", file=sys.stderr)

    def test_killed_during_a_rollback(self):
        # Cancelled at once: the rollback deletes what the copy made and
        # puts the originals back; killed in the middle of that.
        for fault in ["DeleteFile:2", "SetFileAttributes:1", "SetFileAttributes:2"]:
            with self.subTest(fault=fault):
                self.crash_and_recover(fault, first_script=CANCEL)


def can_mount_tmpfs():
    if os.geteuid() != 0 or not shutil.which("mount"):
        return False
    probe = tempfile.mkdtemp()
    try:
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", probe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if ok:
            subprocess.run(["umount", probe])
        return ok
    finally:
        os.rmdir(probe)


@unittest.skipUnless(can_mount_tmpfs(), "a tmpfs cannot be mounted here (needs root and mount rights)")
class DiskFull(unittest.TestCase):
    """The base product on a small tmpfs that fills up."""
    maxDiff = None

    def run_on_full_disk(self, size_kb, fill_kb):
        run = Installation(self)
        mount = os.path.join(run.scratch, "disk")
        os.makedirs(mount)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_kb}k", "tmpfs", mount], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", mount])
        shutil.copytree(run.base, os.path.join(mount, "base"), symlinks=True)
        shutil.rmtree(run.base)
        os.symlink(os.path.join(mount, "base"), run.base)
        run.places[0] = os.path.join(mount, "base")
        if fill_kb:
            with open(os.path.join(mount, "filler"), "wb") as f:
                f.write(b"\0" * (fill_kb * 1024))
        before = run.state()
        self.assertEqual(run.install(["retry", "cancel", "cancel", "ok", "ok", "ok"]), 0)
        boxes = run.boxes()
        self.assertNotIn("正常終了", [c for c, _ in boxes])
        self.assertTrue(boxes, "a full disk must be reported")
        self.assertEqual(run.state(), before)
        return boxes

    def test_full_during_the_copy(self):
        boxes = self.run_on_full_disk(size_kb=2048, fill_kb=0)
        self.assertIn(boxes[0][0], ("WriteFileError", "容量不足", "FileCreateError"), boxes)

    def test_full_while_information_reg_is_written(self):
        # The setup-information folder on a tmpfs of two pages: its file takes
        # one, the copy of its old bytes the other, and the new file finds none.
        run = Installation(self)
        folder = os.path.dirname(run.info)
        saved = os.path.join(run.scratch, "saved-information")
        shutil.copytree(folder, saved)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", folder], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        for name in os.listdir(saved):
            shutil.copy2(os.path.join(saved, name), os.path.join(folder, name))
            os.setxattr(os.path.join(folder, name), "user.DOSATTRIB", b"0x2")
        before = run.state()
        self.assertEqual(run.install(["ok", "ok"]), 0)
        boxes = run.boxes()
        self.assertEqual([c for c, _ in boxes], ["エラー"], boxes)
        self.assertIn("インストール記録の書き込みに失敗しました。", boxes[0][1])
        self.assertIn(run.info.split("/")[-1], boxes[0][1])
        self.assertTrue(run.state() == before, difference(before, run.state()))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    e2e.BUILD = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.join(e2e.BUILD, "e2e"), exist_ok=True)
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
