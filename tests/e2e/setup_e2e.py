#!/usr/bin/env python3
"""End-to-end tests of the native setup: the real binary in a sample
distribution beside the real installer (or a stand-in that records its
command line and waits), with the base product found through
Information.reg or the launcher's registry key. Asserts on the UI log, the
command line that reaches installer and the installed files.

  setup_e2e.py BUILD_DIR [unittest options]
"""
import fcntl
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from e2e_common import is_gone

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = None  # set in main
import importlib.machinery  # noqa: E402

sample = importlib.machinery.SourceFileLoader(
    "make_sample_distribution", os.path.join(ROOT, "tools", "make_sample_distribution")).load_module()

TITLE = sample.TITLE
HIGH = "ミナモ(高解像度版)"
M1 = "ゲーム起動中のため、セットアップが実行できません。\nゲームを終了させてください。"
M2 = "レジストリのオープンに失敗"
M4 = "追加インストールせずに終了します"

# Stands in for installer: writes the command line it got, then waits for a release file.
STAND_IN = """#!/bin/sh
printf '%s' "$TSUMIKI_COMMAND_LINE" > "$SETUP_E2E_LINE.tmp" && mv "$SETUP_E2E_LINE.tmp" "$SETUP_E2E_LINE"
while [ ! -e "$SETUP_E2E_RELEASE" ]; do sleep 0.05; done
"""
# Stands in for xdg-open: records its arguments.
XDG_OPEN = """#!/bin/sh
printf '%s\\n' "$@" > "$SETUP_E2E_OPENED.tmp" && mv "$SETUP_E2E_OPENED.tmp" "$SETUP_E2E_OPENED"
"""


def z(host):
    return "Z:" + os.path.abspath(host).replace("/", "\\")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mode:
        os.chmod(path, mode)


def snapshot(folder):
    """Every file and folder below a folder with its bytes."""
    state = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in dirnames:
            state[os.path.relpath(os.path.join(dirpath, name), folder) + "/"] = None
        for name in filenames:
            state[os.path.relpath(os.path.join(dirpath, name), folder)] = read(os.path.join(dirpath, name))
    return state


def wait_for(path, seconds=30):
    deadline = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > deadline:
            raise AssertionError("never appeared: " + path)
        time.sleep(0.05)


class Run:
    """A sample distribution with setup, installer and their scratch home."""

    def __init__(self, test, seed_base_record=True, stand_in=False, big_mb=0):
        self.scratch = tempfile.mkdtemp(prefix="setup-e2e-", dir=os.path.join(BUILD, "e2e"))
        test.addCleanup(shutil.rmtree, self.scratch, True)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_distribution"), self.scratch,
                        "--installer", os.path.join(BUILD, "installer"), "--files", "20", "--big-mb", str(big_mb)]
                       + (["--seed-base-record"] if seed_base_record else []), check=True, stdout=subprocess.DEVNULL)
        self.dist = os.path.join(self.scratch, "dist")
        self.base = os.path.join(self.scratch, "base")
        self.home = os.path.join(self.scratch, "home")
        self.info = os.path.join(self.home, ".config", "Komugi", "SetupInformation", "Information.reg")
        shutil.copy2(os.path.join(BUILD, "setup"), os.path.join(self.dist, "setup"))
        self.line = os.path.join(self.scratch, "installer-line")
        self.release = os.path.join(self.scratch, "release")
        if stand_in:
            write(os.path.join(self.dist, "installer"), STAND_IN.encode(), 0o755)
        self.log = os.path.join(self.scratch, "ui-log.jsonl")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TSUMIKI_")}
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"), XDG_RUNTIME_DIR=self.scratch,
                        TSUMIKI_REGISTRY=os.path.join(self.home, "registry.reg"), TSUMIKI_UI_LOG=self.log,
                        SETUP_E2E_LINE=self.line, SETUP_E2E_RELEASE=self.release, LC_ALL="C.UTF-8")

    def set_init(self, key, value):
        """Replaces one line of cfg/init.ini (CP932 bytes as given)."""
        path = os.path.join(self.dist, "cfg", "init.ini")
        lines = [line for line in read(path).split(b"\r\n") if line and not line.startswith(key.encode() + b" ")]
        write(path, b"\r\n".join(lines + [key.encode() + b" " + value]) + b"\r\n")

    def launcher_path(self, folder):
        """The store launcher's registry key naming a folder (a Windows path, as the user's registry holds it)."""
        write(os.path.join(self.home, "registry.reg"), (
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9]\r\n"
            '"Path"="%s"\r\n' % folder.replace("\\", "\\\\").replace('"', '\\"')).encode("utf-8"))

    def records(self, *records):
        """Information.reg with these (title, folder) records, the base program existing; a folder is
        a host path or, with a drive letter, a Windows one."""
        program = z(os.path.join(self.base, sample.PROGRAM))
        body = b"".join(sample.information_record(title, folder if folder[1:2] == ":" else z(folder), program, "", 1)
                        for title, folder in records)
        write(self.info, struct.pack("<I", len(records)) + body)

    def start(self, script_lines, dist=None, script_name="ui-script.txt"):
        script = os.path.join(self.scratch, script_name)
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(script_lines) + "\n")
        env = dict(self.env, TSUMIKI_UI_SCRIPT=script)
        folder = dist or self.dist
        return subprocess.Popen([os.path.join(folder, "setup")], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def run(self, script_lines, timeout=180, **kwargs):
        process = self.start(script_lines, **kwargs)
        self.stdout, self.stderr = process.communicate(timeout=timeout)
        self.pid = process.pid
        return process.returncode

    def events(self, pid=None, event=None, **fields):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            found = [json.loads(line) for line in f]
        return [e for e in found if (pid is None or e["pid"] == pid) and (event is None or e["event"] == event)
                and all(e.get(k) == v for k, v in fields.items())]

    def wait_for_copy(self, percent=10, seconds=60):
        """Waits until installer's progress shows at least `percent`; returns the pid of the
        instance that copies."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for e in self.events(event="item", control=1004):
                if int(e["text"].rstrip("%").strip()) >= percent:
                    return e["pid"]
            time.sleep(0.02)
        raise AssertionError("installer never reached %d %%" % percent)

    def boxes(self, pid=None):
        return [(b["caption"], b["text"], b["buttons"], b["icon"], b["answer"])
                for b in self.events(pid, "messagebox")]


class Terminal:
    """A pseudo-terminal that a program runs on as its controlling terminal, in its own session
    and in the terminal's foreground process group, as when started from a shell."""

    def __init__(self, test):
        self.master, self.slave = os.openpty()
        test.addCleanup(os.close, self.master)
        self.output = b""

    def start(self, args, **kwargs):
        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        process = subprocess.Popen(args, stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                   start_new_session=True, preexec_fn=take_terminal, **kwargs)
        os.close(self.slave)
        return process

    def read(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if select.select([self.master], [], [], 0.02)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:  # every process of the terminal has ended
                    return

    def wait_for_text(self, text, seconds=60):
        """Reads until the text appears after what was read so far, and a little more."""
        start = len(self.output)
        deadline = time.time() + seconds
        while text.encode("utf-8") not in self.output[start:]:
            if time.time() > deadline:
                raise AssertionError("the terminal never showed " + text + ":\n" + self.text())
            self.read(0.05)
        self.read(0.2)

    def type(self, data):
        os.write(self.master, data)

    def text(self):
        return self.output.decode("utf-8", "replace")


class SetupE2E(unittest.TestCase):
    maxDiff = None

    def test_yes_installs_through_installer(self):
        run = Run(self)
        self.assertEqual(run.run(["yes", "ok"]), 0, run.stderr)
        setup_boxes = run.boxes(run.pid)
        self.assertEqual(setup_boxes, [(TITLE + "追加インストール", TITLE + "を追加インストールします。", "yesno", "none",
                                        "yes")])
        # installer ran in processes of its own and finished the copy.
        self.assertEqual([b[0] for b in run.boxes() if b not in setup_boxes], ["正常終了"])
        gamedata = os.path.join(run.dist, "gamedata")
        for folder, _, files in os.walk(gamedata):
            for name in files:
                rel = os.path.relpath(os.path.join(folder, name), gamedata)
                self.assertEqual(read(os.path.join(run.base, rel)), read(os.path.join(folder, name)), rel)
        self.assertTrue(read(os.path.join(run.base, "uninstall.ini")).startswith(("#AppName," + TITLE).encode("cp932")))

    def test_interrupted_setup_waits_for_the_rolled_back_installation(self):
        cases = [
            ("confirmed", ["yes"]),
            # Menu: add-on; edition: high; destination: start. Asked to end, setup does not come
            # back to the menu, which would take the "2" (quit).
            ("menu road", ["fail", "1003", "1001", "3", "2"]),
        ]
        for road, answers in cases:
            with self.subTest(road):
                run = Run(self, big_mb=256)
                run.records((TITLE, run.base), (HIGH, run.base))
                before = snapshot(run.base)
                before_info = read(run.info)
                process = run.start(answers)
                copier = run.wait_for_copy()
                # To setup alone, as kill -INT does: it passes the request on along the chain.
                process.send_signal(signal.SIGINT)
                process.communicate(timeout=120)
                self.assertEqual(process.returncode, 0)
                self.assertTrue(is_gone(copier), "setup ended before the installer that copies")
                self.assertEqual(snapshot(run.base), before)
                self.assertEqual(read(run.info), before_info)
                self.assertNotIn("正常終了", [b[0] for b in run.boxes()])
                self.assertEqual(run.events(event="item", control=1003)[-1]["text"], "キャンセル処理")
                menus = run.events(process.pid, "dialog", template=101, action="create")
                self.assertEqual(len(menus), 1 if road == "menu road" else 0)

    def test_requests_on_a_terminal(self):
        question = "セットアップをキャンセルしますか？"

        def ctrl_c(terminal, setup, copier):
            # To setup and both installer instances, the terminal's foreground process group.
            terminal.type(b"\x03")

        def term_to_setup(terminal, setup, copier):
            setup.send_signal(signal.SIGTERM)

        def hangup_to_copier(terminal, setup, copier):
            os.kill(copier, signal.SIGHUP)

        cases = [
            # (name, request, reply to the cancel question (None: none is asked), its logged answer, installed)
            ("Ctrl-C, answered Yes", ctrl_c, "yes", "yes", False),
            ("Ctrl-C, answered No", ctrl_c, "no", "no", True),
            ("SIGTERM to setup, passed on, answered Yes", term_to_setup, "yes", "yes", False),
            # The terminal is gone: nobody could answer.
            ("SIGHUP", hangup_to_copier, None, None, False),
            ("SIGHUP while the question waits", ctrl_c, hangup_to_copier, "failed", False),
        ]
        for name, request, reply, logged, installed in cases:
            with self.subTest(name):
                run = Run(self, big_mb=256)
                before = snapshot(run.base)
                terminal = Terminal(self)
                setup = terminal.start([os.path.join(run.dist, "setup")], cwd=run.dist, env=run.env)
                terminal.wait_for_text("> ")
                terminal.type(b"yes\n")
                copier = run.wait_for_copy()
                request(terminal, setup, copier)
                if reply:
                    terminal.wait_for_text(question)
                    if callable(reply):
                        reply(terminal, setup, copier)
                    else:
                        terminal.type(reply.encode() + b"\n")
                if installed:
                    terminal.wait_for_text("インストールが正常に終了しました。")
                    terminal.type(b"ok\n")
                deadline = time.time() + 120
                while setup.poll() is None and time.time() < deadline:
                    terminal.read(0.05)
                terminal.read(0.2)
                self.assertEqual(setup.wait(timeout=10), 0, terminal.text())
                self.assertTrue(is_gone(copier))
                # Asked once at most, whatever number of processes the request reached.
                asked = run.events(event="messagebox", caption="確認")
                self.assertEqual([(q["answer"], q["owner"], q["pid"]) for q in asked],
                                 [(logged, 105, copier)] if logged else [], terminal.text())
                self.assertEqual(terminal.text().count(question), len(asked))
                if installed:
                    self.assertEqual(read(os.path.join(run.base, "game.exe")),
                                     read(os.path.join(run.dist, "2026", "game.exe")))
                else:
                    self.assertEqual(snapshot(run.base), before)
                    self.assertNotIn("正常終了", [b[0] for b in run.boxes()])
                    self.assertEqual(run.events(event="item", control=1003)[-1]["text"], "キャンセル処理")

    def test_form_a_second_instance_and_running_game(self):
        run = Run(self, stand_in=True)
        # The base product has a data folder: kind "2".
        os.makedirs(os.path.join(run.base, "data"))
        first = run.start(["yes"])
        try:
            wait_for(run.line)
            expected = " ".join('"%s"' % token for token in [
                z(os.path.join(run.dist, "installer.exe")), "f", TITLE, z(os.path.join(run.dist, "gamedata")),
                z(os.path.join(run.base, "data")), sample.PROGRAM, sample.UNINSTALLER, "f", "f", "f", "0", "2"])
            self.assertEqual(read(run.line).decode("cp932"), expected)

            # A second setup from the same file ends at once, silently, with 0.
            second = run.start([], script_name="second.txt")
            second.communicate(timeout=30)
            self.assertEqual(second.returncode, 0)
            self.assertEqual(run.events(second.pid), [])

            # setup from another folder, same AppName: the game counts as running.
            other = os.path.join(run.scratch, "other")
            shutil.copytree(run.dist, other)
            third = run.start(["ok"], dist=other, script_name="third.txt")
            third.communicate(timeout=30)
            self.assertEqual(third.returncode, 0)
            self.assertEqual(run.boxes(third.pid), [("エラー", M1, "ok", "error", "ok")])
            self.assertIsNone(first.poll())  # still waiting for installer
        finally:
            write(run.release, b"")
            first.communicate(timeout=30)
        self.assertEqual(first.returncode, 0)

    def test_not_located_without_record_and_registry_key(self):
        run = Run(self, seed_base_record=False, stand_in=True)
        self.assertEqual(run.run(["ok", "ok"]), 0, run.stderr)
        self.assertEqual(run.boxes(), [
            ("！レジストリへアクセス！", M2, "ok", "none", "ok"),
            ("エラー", TITLE + "\nのインストールが確認できないため\n追加インストールすることができません", "ok", "error", "ok")])
        self.assertFalse(os.path.exists(run.line))

    def test_launcher_registry_path_reaches_installer_with_kind_one(self):
        run = Run(self, seed_base_record=False, stand_in=True)
        write(os.path.join(run.home, "registry.reg"), (
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9]\r\n"
            '"Path"="%s"\r\n' % z(run.base).replace("\\", "\\\\")).encode("utf-8"))
        write(run.release, b"")
        self.assertEqual(run.run(["yes"]), 0, run.stderr)
        tokens = read(run.line).decode("cp932").split('" "')
        self.assertEqual((tokens[4], tokens[-1]), (z(run.base), '1"'))

    def test_no_ends_with_its_message(self):
        run = Run(self, stand_in=True)
        self.assertEqual(run.run(["no", "ok"]), 0, run.stderr)
        self.assertEqual(run.boxes(), [
            (TITLE + "追加インストール", TITLE + "を追加インストールします。", "yesno", "none", "no"),
            (TITLE + "追加インストール", M4, "ok", "none", "ok")])
        self.assertEqual(run.events(event="dialog"), [])
        self.assertFalse(os.path.exists(run.line))

    def test_menu_road_installs_the_chosen_edition(self):
        run = Run(self)
        run.records((TITLE, run.base), (HIGH, run.base))
        # Confirmation cannot be shown; menu: add-on; edition: high; destination: start;
        # installer's completion dialog; back in the menu: quit.
        self.assertEqual(run.run(["fail", "1003", "1001", "3", "1", "2"]), 0, run.stderr)
        mine = run.events(run.pid, "dialog", action="end")
        self.assertEqual([(d["template"], d["result"]) for d in mine], [(101, 2), (104, 1), (106, 1), (101, 0)])
        self.assertEqual([c["text"] for c in run.events(run.pid, "caption")],
                         ["ミナモVC版 追加セットアップ", HIGH + "への追加", "ミナモVC版 追加セットアップ"])
        self.assertEqual(run.events(run.pid, "item", template=104, control=1025)[0]["text"], z(run.base))
        self.assertEqual(run.events(run.pid, "item", template=104, control=1026)[0]["text"], "インストールされていません")
        self.assertEqual(run.events(run.pid, "item", template=106, control=1020)[0]["text"], z(run.base))
        # The chosen edition's base record name reached installer as token 2.
        self.assertTrue(read(os.path.join(run.base, "uninstall.ini")).startswith(("#AppName," + HIGH).encode("cp932")))
        self.assertIn(HIGH.encode("cp932") + b"\0", read(run.info))

    def test_menu_road_back_buttons_and_destination_checks(self):
        run = Run(self, stand_in=True)
        # The high edition lives on drive Q, a CD drive: the start is refused (D2).
        os.makedirs(os.path.join(run.scratch, "cd", "Game"))
        run.env.update(TSUMIKI_DRIVE_Q=os.path.join(run.scratch, "cd"), TSUMIKI_DRIVE_Q_TYPE="cdrom")
        run.records((TITLE, run.base), (HIGH, "Q:\\Game"))
        # Menu: add-on; edition: back; menu: add-on; edition: high; destination:
        # start (refused, box answered), back; menu: quit.
        self.assertEqual(run.run(["fail", "1003", "1005", "1003", "1001", "3", "ok", "1012", "2"]), 0, run.stderr)
        self.assertEqual([(d["template"], d["result"]) for d in run.events(run.pid, "dialog", action="end")],
                         [(101, 2), (104, 4), (101, 2), (104, 1), (106, 2), (101, 0)])
        d2 = [b for b in run.events(run.pid, "messagebox") if b["owner"] == 106]
        self.assertEqual([(b["caption"], b["text"], b["icon"]) for b in d2], [
            ("エラー", "読み取り専用のドライブが選択されています。\n別のドライブを指定してください。", "error")])
        self.assertFalse(os.path.exists(run.line))  # installer never started

    def test_menu_starts_runtime_installers_without_waiting_and_opens_the_readme(self):
        run = Run(self, stand_in=True)
        tools = os.path.join(run.scratch, "bin")
        opened = os.path.join(run.scratch, "opened")
        started = os.path.join(run.scratch, "dxsetup-runs")
        write(os.path.join(tools, "xdg-open"), XDG_OPEN.encode(), 0o755)
        write(os.path.join(run.dist, "DirectX9", "dxsetup.exe"),
              ('#!/bin/sh\necho run >> "%s"\n' % started).encode(), 0o755)
        write(os.path.join(run.dist, "readme.txt"), b"read me\r\n")
        run.env.update(PATH=tools + os.pathsep + run.env.get("PATH", ""), SETUP_E2E_OPENED=opened)
        # DirectX twice, the read-me, the missing Speech installer, then quit.
        self.assertEqual(run.run(["fail", "1006", "1006", "1005", "1016", "2"]), 0, run.stderr)
        self.assertEqual([(d["template"], d["result"]) for d in run.events(run.pid, "dialog", action="end")],
                         [(101, 0)])
        wait_for(opened)
        self.assertEqual(os.path.realpath(read(opened).decode("utf-8").strip()),
                         os.path.realpath(os.path.join(run.dist, "readme.txt")))
        deadline = time.time() + 30
        while time.time() < deadline and read(started).count(b"run") < 2:
            time.sleep(0.05)
        self.assertEqual(read(started), b"run\nrun\n")
        self.assertFalse(os.path.exists(run.line))

    def test_web_questionnaire_opens_its_url_file(self):
        run = Run(self, stand_in=True)
        tools = os.path.join(run.scratch, "bin")
        opened = os.path.join(run.scratch, "opened")
        write(os.path.join(tools, "xdg-open"), XDG_OPEN.encode(), 0o755)
        write(os.path.join(run.dist, "gamedata", "webアンケート.url"), b"[InternetShortcut]\r\nURL=http://example/\r\n")
        run.env.update(PATH=tools + os.pathsep + run.env.get("PATH", ""), SETUP_E2E_OPENED=opened)
        self.assertEqual(run.run(["fail", "1007"]), 0, run.stderr)
        wait_for(opened)
        target = read(opened).decode("utf-8").strip()
        self.assertEqual(os.path.realpath(target),
                         os.path.realpath(os.path.join(run.dist, "gamedata", "webアンケート.url")))
        self.assertNotEqual(run.events(run.pid, "item", template=101, control=1007, shield=True), [])
        self.assertEqual([(d["template"], d["result"]) for d in run.events(run.pid, "dialog", action="end")],
                         [(101, 6)])

    def test_values_that_cannot_travel_in_quotes_are_refused(self):
        """A double quote would end its value early in installer's command line and shift the rest (the
        source folder became the destination); a control character would break the records. setup refuses
        such a value with a box naming it, and installer is never started."""
        reason = "に使用できない文字（\"、改行などの制御文字）が含まれているため、インストールを開始できません。\n"

        def title_with_quote(run):
            run.set_init("AppName", 'つみき"冒険'.encode("cp932"))
            return 'つみき"冒険', "AppName" + reason + 'つみき"冒険'

        def program_with_control_character(run):
            run.set_init("GameExecute", b"game\x01.exe")
            return TITLE, "GameExecute" + reason + "game?.exe"

        def destination_with_quotes(run):
            # What the launcher's key holds is not ours to choose.
            folder = z(run.base) + '" "' + z(os.path.join(run.dist, "gamedata"))
            run.launcher_path(folder)
            return TITLE, "インストール先フォルダ" + reason + folder

        for prepare in [title_with_quote, program_with_control_character, destination_with_quotes]:
            with self.subTest(prepare.__name__):
                run = Run(self, seed_base_record=False)
                run.launcher_path(z(run.base))
                # Another product's record: the base product is found through the launcher's key.
                run.records(("ほかの製品", run.base))
                title, text = prepare(run)
                before = snapshot(run.base)
                before_info = read(run.info)
                self.assertEqual(run.run(["yes", "ok"]), 0, run.stderr)
                self.assertEqual(run.boxes(), [
                    (title + "追加インストール", title + "を追加インストールします。", "yesno", "none", "yes"),
                    ("エラー", text, "ok", "error", "ok")])
                self.assertEqual([b["owner"] for b in run.events(event="messagebox")], [None, None])
                self.assertEqual({e["pid"] for e in run.events()}, {run.pid})  # installer never ran
                self.assertEqual(snapshot(run.base), before)
                self.assertEqual(read(run.info), before_info)

    def test_menu_road_refuses_a_destination_that_cannot_travel_and_returns_to_the_menu(self):
        run = Run(self)
        folder = z(run.base) + '"x'
        run.records((TITLE, run.base), (HIGH, folder))
        before = snapshot(run.base)
        before_info = read(run.info)
        # Confirmation cannot be shown; menu: add-on; edition: high; destination: start (refused, box
        # answered); back in the menu: quit.
        self.assertEqual(run.run(["fail", "1003", "1001", "3", "ok", "2"]), 0, run.stderr)
        self.assertEqual([(d["template"], d["result"]) for d in run.events(run.pid, "dialog", action="end")],
                         [(101, 2), (104, 1), (106, 1), (101, 0)])
        refused = [b for b in run.events(event="messagebox") if b["caption"] == "エラー"]
        self.assertEqual([(b["text"], b["icon"], b["owner"], b["pid"]) for b in refused], [(
            "インストール先フォルダに使用できない文字（\"、改行などの制御文字）が含まれているため、インストールを開始できません。\n"
            + folder, "error", None, run.pid)])
        self.assertEqual({e["pid"] for e in run.events()}, {run.pid})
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
