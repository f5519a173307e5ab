#!/usr/bin/env python3
"""End-to-end tests of tsumiki-dist with the real setup and installer.

  dist_e2e.py BUILD_DIR [unittest options]

A publisher's source folder (tools/make_sample_distribution --source-only)
and a description become a distribution that the native setup installs;
cfg/init.ini is checked byte for byte; every refused field ends the build
with a message naming it and nothing written; a damaged distribution (a
flipped byte, a truncated, an extra or a missing file) is refused by the
installer with its box and leaves the destination as it was, and
`tsumiki-dist verify` names each damage.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import setup_e2e  # noqa: E402

sample = setup_e2e.sample
BUILD = None  # set in main

# Its title and caption hold characters whose CP932 second byte is 0x5C.
TITLE = "ソフト表示の能力"
DESCRIPTION = """# written by dist_e2e.py
name = "%(name)s"
caption = "追加インストール"
messages = ["を追加インストールします。", "", "表示"]
program = "game.exe"
uninstaller = "uninst.exe"
content = "content"
pack_cfg = %(pack)s

[variants]
2026 = "variants/2026"
633 = "variants/633"

[pictures]
dialog = "pictures/complete.bmp"
progress = [
  { file = "pictures/progress1.bmp", from = 0 },
  { file = "pictures/progress2.bmp", from = 50 },
]

[menu]
readme = "readme.txt"
questionnaire = "https://example.com/q"
"""
# The progress pictures' lines of the description.
PROGRESS = DESCRIPTION[DESCRIPTION.index("progress = ["):DESCRIPTION.index("]\n\n[menu]") + 1]
INIT = ("// tsumiki-dist\r\n"
        "AppName ソフト表示の能力\r\n"
        "InstallExecute installer.exe\r\n"
        "DiskDirectory gamedata\r\n"
        "GameExecute game.exe\r\n"
        "GameUninstall uninst.exe\r\n"
        "Caption 追加インストール\r\n"
        "Message01 を追加インストールします。\r\n"
        "Message03 表示\r\n"
        "DialogBitmap pictures\\complete.bmp\r\n"
        "InstallBitmap1 pictures\\progress1.bmp\r\n"
        "InstallBitmapPer1 0\r\n"
        "InstallBitmap2 pictures\\progress2.bmp\r\n"
        "InstallBitmapPer2 50\r\n").encode("cp932")

DAMAGED = "ファイルが壊れているため、インストールできません。"
MISSING = "ファイルが見つからないため、インストールできません。"
UNLISTED = "配布ファイルの一覧にないファイルのため、インストールできません。"


def tool():
    return os.path.join(BUILD, "tools", "dist", "tsumiki-dist")


class Publisher:
    """A source folder, a base product with its record and a scratch home."""

    def __init__(self, test):
        self.test = test
        self.scratch = tempfile.mkdtemp(prefix="dist-e2e-", dir=os.path.join(BUILD, "e2e"))
        test.addCleanup(shutil.rmtree, self.scratch, True)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_sample_distribution"), self.scratch,
                        "--source-only", "--files", "24"], check=True, stdout=subprocess.DEVNULL)
        self.source = os.path.join(self.scratch, "source")
        self.base = os.path.join(self.scratch, "base")
        self.home = os.path.join(self.scratch, "home")
        self.dist = os.path.join(self.scratch, "dist")
        self.description = os.path.join(self.scratch, "description.toml")
        self.describe()
        # The base product's record under this title: kind 0, variant 2026.
        record = sample.information_record(TITLE, setup_e2e.z(self.base),
                                           setup_e2e.z(os.path.join(self.base, sample.PROGRAM)), "", 1)
        self.info = os.path.join(self.home, ".config", "Komugi", "SetupInformation", "Information.reg")
        setup_e2e.write(self.info, struct.pack("<I", 1) + record)
        self.log = os.path.join(self.scratch, "ui-log.jsonl")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TSUMIKI_")}
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"), XDG_RUNTIME_DIR=self.scratch,
                        TSUMIKI_REGISTRY=os.path.join(self.home, "registry.reg"), TSUMIKI_UI_LOG=self.log,
                        LC_ALL="C.UTF-8")

    def describe(self, text=None, **values):
        fields = dict(name=TITLE, pack="false")
        fields.update(values)
        with open(self.description, "w", encoding="utf-8") as f:
            f.write(text if text is not None else DESCRIPTION % fields)

    def build(self, out=None):
        return subprocess.run([tool(), "build", self.description, out or self.dist, "--base", self.source,
                               "--programs", BUILD], capture_output=True, text=True)

    def verify(self):
        return subprocess.run([tool(), "verify", self.dist], capture_output=True, text=True)

    def setup(self, answers):
        script = os.path.join(self.scratch, "ui-script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(answers) + "\n")
        if os.path.exists(self.log):
            os.remove(self.log)
        done = subprocess.run([os.path.join(self.dist, "setup")], cwd=self.dist, capture_output=True, timeout=180,
                              env=dict(self.env, TSUMIKI_UI_SCRIPT=script))
        return done.returncode

    def boxes(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            events = [json.loads(line) for line in f]
        return [(e["caption"], e["text"], e["icon"]) for e in events if e["event"] == "messagebox"]


class RoundTrip(unittest.TestCase):
    def test_description_to_installed_product(self):
        for pack in (False, True):
            with self.subTest(pack_cfg=pack):
                publisher = Publisher(self)
                publisher.describe(pack="true" if pack else "false")
                built = publisher.build()
                self.assertEqual(built.returncode, 0, built.stderr)
                dist = publisher.dist
                if pack:
                    self.assertFalse(os.path.exists(os.path.join(dist, "cfg")))
                    listing = subprocess.run([os.path.join(BUILD, "tools", "pak", "tsumiki-pak"), "extract",
                                              os.path.join(dist, "cfg.pak"), os.path.join(publisher.scratch, "x")],
                                             check=True)
                    self.assertEqual(listing.returncode, 0)
                    init = setup_e2e.read(os.path.join(publisher.scratch, "x", "init.ini"))
                else:
                    init = setup_e2e.read(os.path.join(dist, "cfg", "init.ini"))
                self.assertEqual(init, INIT)
                self.assertIn(b"\x83\x5c", init)  # "ソ" whole
                self.assertEqual(setup_e2e.read(os.path.join(dist, "gamedata", "webアンケート.url")),
                                 b"[InternetShortcut]\r\nURL=https://example.com/q\r\n")
                self.assertEqual(publisher.verify().returncode, 0)

                self.assertEqual(publisher.setup(["yes", "ok"]), 0)
                self.assertEqual(publisher.boxes()[-1][:2], ("正常終了", "インストールが正常に終了しました。"))
                content = os.path.join(publisher.source, "content")
                for folder, _, files in os.walk(content):
                    for name in files:
                        relative = os.path.relpath(os.path.join(folder, name), content)
                        self.assertEqual(setup_e2e.read(os.path.join(publisher.base, relative)),
                                         setup_e2e.read(os.path.join(folder, name)), relative)
                self.assertEqual(setup_e2e.read(os.path.join(publisher.base, "game.exe")),
                                 setup_e2e.read(os.path.join(publisher.source, "variants", "2026", "game.exe")))


def long_name(units):
    return "あ" * units


class RefusedFields(unittest.TestCase):
    """Each value the programs would refuse or mangle ends the build with a
    message naming the field; nothing is written."""

    def test_each_refused_field(self):
        def content_file(name):
            return lambda p: setup_e2e.write(os.path.join(p.source, "content", name), b"x")

        def bad_picture(p):
            setup_e2e.write(os.path.join(p.source, "pictures", "complete.bmp"), b"not a bitmap")

        def empty_content(p):
            shutil.rmtree(os.path.join(p.source, "content"))
            os.makedirs(os.path.join(p.source, "content", "empty"))

        def no_variant_program(p):
            os.remove(os.path.join(p.source, "variants", "633", "game.exe"))

        def occupied_out(p):
            setup_e2e.write(os.path.join(p.dist, "keep.txt"), b"mine")

        many = "progress = [" + ", ".join('{ file = "pictures/progress1.bmp", from = 0 }' for _ in range(51)) + "]"
        cases = [
            # (case, name value or None, description edit (old, new) or None, source edit, expected message)
            ("quote in title", 'a\\"b', None, None, "name: holds a double quote"),
            ("control in title", "a\\u0007b", None, None, "name: holds a control character"),
            ("space in title", "a b", None, None, "name: holds a space or a comma"),
            ("comment in title", "a//b", None, None, 'name: holds "//"'),
            ("title without CP932", "つみき😀", None, None, "name: has a character with no CP932 form"),
            ("wave dash U+301C", "つみき〜", None, None, "name: has a character with no CP932 form"),
            ("title too long", long_name(130), None, None, "name: is 260 bytes in CP932"),
            ("empty title", "", None, None, "name: is empty"),
            ("comma in caption", TITLE, ('caption = "追加インストール"', 'caption = "追加,インストール"'), None,
             "caption: holds a space or a comma"),
            ("message without CP932", TITLE, ('"", "表示"', '"♫", "表示"'), None,
             "messages[2]: has a character with no CP932 form"),
            ("program in a folder", TITLE, ('program = "game.exe"', 'program = "bin\\\\game.exe"'), None,
             "program: is not a single file name"),
            ("program a device", TITLE, ('program = "game.exe"', 'program = "CON.exe"'), None,
             "program: is not a single file name"),
            ("program with trailing dot", TITLE, ('program = "game.exe"', 'program = "game.exe."'), None,
             "program: is not a single file name"),
            ("program too long", TITLE, ('program = "game.exe"', 'program = "%s.exe"' % ("g" * 260)), None,
             "program: is 264 bytes in CP932"),
            ("uninstaller with colon", TITLE, ('uninstaller = "uninst.exe"', 'uninstaller = "un:inst.exe"'), None,
             "uninstaller: is not a single file name"),
            ("variant without program", TITLE, None, no_variant_program, "variants.633: "),
            ("content name a device", TITLE, None, content_file("aux.txt"), 'content: gamedata/aux.txt has a name'),
            ("content name with trailing dot", TITLE, None, content_file("sound/end."),
             'content: gamedata/sound/end. has a name'),
            ("content name without CP932", TITLE, None, content_file("曲♫.ogg"),
             "content: gamedata/曲♫.ogg has a character with no CP932 form"),
            ("content path too long", TITLE, None, content_file("/".join(["d" * 60] * 5) + "/f.dat"),
             "a path holds at most 259"),
            ("names equal but for case", TITLE, None, content_file("README.TXT"), "falls on the same name as"),
            ("empty content", TITLE, None, empty_content, "content: "),
            ("picture not a bitmap", TITLE, None, bad_picture, "pictures.dialog: "),
            ("51 progress pictures", TITLE, (PROGRESS, many), None, "pictures.progress: holds more than 50"),
            ("unknown key", TITLE, ("pack_cfg", "colour = 1\npack_cfg"), None, "colour: is not a key"),
            ("out folder not empty", TITLE, None, occupied_out, "exists and is not an empty folder"),
        ]
        for case, name, edit, prepare, message in cases:
            with self.subTest(case=case):
                publisher = Publisher(self)
                text = DESCRIPTION % dict(name=name, pack="false")
                if edit:
                    self.assertIn(edit[0], text)
                    text = text.replace(edit[0], edit[1], 1)
                publisher.describe(text)
                if prepare:
                    prepare(publisher)
                before = setup_e2e.snapshot(publisher.scratch)
                built = publisher.build()
                self.assertEqual(built.returncode, 1, built.stdout)
                self.assertIn(message, built.stderr)
                self.assertTrue(built.stderr.startswith("tsumiki-dist: " + publisher.description + ": "),
                                built.stderr)
                self.assertEqual(setup_e2e.snapshot(publisher.scratch), before)


class DamagedDistribution(unittest.TestCase):
    """Each damage is refused by the installer, with its box, before or
    while copying; the destination and the records stay as they were; the
    tool's verify names it."""

    def test_each_damage(self):
        def middle_file(p):
            files = sorted(os.path.relpath(os.path.join(d, f), os.path.join(p.dist, "gamedata"))
                           for d, _, fs in os.walk(os.path.join(p.dist, "gamedata")) for f in fs)
            return files[len(files) // 2]

        def flip(p):
            name = middle_file(p)
            path = os.path.join(p.dist, "gamedata", name)
            data = bytearray(setup_e2e.read(path))
            data[len(data) // 2] ^= 0x20
            setup_e2e.write(path, bytes(data))
            return name, DAMAGED, "damaged: gamedata/%s (CRC-32 differs)" % name

        def truncate(p):
            name = middle_file(p)
            path = os.path.join(p.dist, "gamedata", name)
            size = os.path.getsize(path)
            os.truncate(path, size - 1)
            return name, DAMAGED, "damaged: gamedata/%s (%d bytes, listed %d)" % (name, size - 1, size)

        def extra(p):
            name = "ソフト/追加.dat"
            setup_e2e.write(os.path.join(p.dist, "gamedata", name), b"not published")
            return name, UNLISTED, "not listed: gamedata/" + name

        def missing(p):
            name = middle_file(p)
            os.remove(os.path.join(p.dist, "gamedata", name))
            return name, MISSING, "missing: gamedata/" + name

        for damage in (flip, truncate, extra, missing):
            with self.subTest(damage=damage.__name__):
                publisher = Publisher(self)
                built = publisher.build()
                self.assertEqual(built.returncode, 0, built.stderr)
                name, text, problem = damage(publisher)

                verified = publisher.verify()
                self.assertEqual(verified.returncode, 1)
                self.assertEqual(verified.stderr.strip().splitlines(),
                                 ["tsumiki-dist: %s: %s" % (publisher.dist, problem)])

                base = setup_e2e.snapshot(publisher.base)
                info = setup_e2e.read(publisher.info)
                self.assertEqual(publisher.setup(["yes", "ok"]), 0)
                file = setup_e2e.z(os.path.join(publisher.dist, "gamedata", name))
                self.assertEqual(publisher.boxes()[1:], [("エラー", text + "\n" + file, "error")])
                self.assertEqual(setup_e2e.snapshot(publisher.base), base)
                self.assertEqual(setup_e2e.read(publisher.info), info)


def main():
    global BUILD
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    BUILD = os.path.abspath(sys.argv.pop(1))
    setup_e2e.BUILD = BUILD
    os.makedirs(os.path.join(BUILD, "e2e"), exist_ok=True)
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
