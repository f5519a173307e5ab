#!/usr/bin/env python3
"""The real installer reads its init script out of a .pak archive.

  pak_e2e.py BUILD_DIR [unittest options]

A sample distribution (tools/make_sample_distribution) is installed three
times: with cfg/init.ini on disk, with the script only in cfg.pak, and only
in the single-member archive cfg/init105110105.pak (both made by
tsumiki-pak). The pictures the installer shows are named only by the init
script, so the three runs must show the same ones.
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installer_e2e  # noqa: E402


def images(run):
    """The pictures that do not depend on copy speed, named relative to the
    distribution folder: the first one of the progress dialog (slot 1, set
    before the copy) and the completion dialog's. Which later slots show
    depends on which percentages the 10 ms polling happens to see."""
    def relative(path):
        return os.path.relpath(path, run.dist) if path else path
    shown = [(e.get("template"), e.get("control"), relative(e["image"])) for e in run.of("item") if "image" in e]
    progress = [i for i in shown if i[0] == 101][:1]
    return progress + [i for i in shown if i[0] == 103]


class PakInitScript(unittest.TestCase):
    def install(self, packing):
        run = installer_e2e.Run(self, files=20)
        cfg = os.path.join(run.dist, "cfg")
        pak = os.path.join(installer_e2e.BUILD, "tools", "pak", "tsumiki-pak")
        if packing == "folder":
            subprocess.run([pak, "create", os.path.join(run.dist, "cfg.pak"), cfg], check=True,
                           stdout=subprocess.DEVNULL)
            os.remove(os.path.join(cfg, "init.ini"))
            os.rmdir(cfg)
        elif packing == "single":
            subprocess.run([pak, "single", os.path.join(cfg, "init.ini")], check=True, stdout=subprocess.DEVNULL)
            os.remove(os.path.join(cfg, "init.ini"))
        self.assertEqual(run.start(run.values(), ["1"]), 0)
        self.assertEqual(run.of("messagebox"), [], run.stderr.decode(errors="replace"))
        return images(run)

    def test_init_script_from_archives(self):
        plain = self.install("plain")
        self.assertTrue([i for i in plain if i[2]], "the plain run shows no picture")
        for packing in ("folder", "single"):
            with self.subTest(packing=packing):
                self.assertEqual(self.install(packing), plain)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    installer_e2e.BUILD = os.path.abspath(sys.argv.pop(1))
    os.makedirs(os.path.join(installer_e2e.BUILD, "e2e"), exist_ok=True)
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
