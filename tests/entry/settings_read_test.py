#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The settings the code reads against the table --help is made from.

    settings_read_test.py SOURCE_DIR PROGRAM...

Every name of a setting (LPT_..., LPTSIM_...) that the product code names
must be a line of each program's --help, and every setting --help lists must
be read by the code through a backend's row (lpt::ReadSetting, or the
simulated add-on's reader over its row) or, for LPT_BACKEND, by the choice
of the backend itself; no backend setting is read from the environment
past its row. So a setting read but left out of --help, or listed
but read by nobody, fails here; the manual pages are held to the same table
by tests/port/backend_table_test.cc."""

import os
import re
import subprocess
import sys
import unittest

# Folders of product code (the tests, benchmarks and tools have settings of
# their own).
PRODUCT = ["host", "board", "sim", "console", "files", "port", "simport", "entry", "lcd",
           "ds1620", "thermopanel", "marquee", "lptcheck"]

SETTING = re.compile(r'"(LPT(?:SIM)?_[A-Z0-9_]+)')
# A read of a setting by name: through a row, the simulated add-on's reader
# over its row, or the environment itself.
READ = re.compile(r'\b(ReadSetting\s*\([^,()]*,|Get\s*\(|TrustedEnv\s*\(|getenv\s*\()\s*'
                  r'"(LPT(?:SIM)?_[A-Z0-9_]+)"')
HELP_LINE = re.compile(r"^  (LPT(?:SIM)?_[A-Z0-9_]+) ", re.M)
# A read straight from the environment, past every row.
RAW_READ = re.compile(r'\b(TrustedEnv|secure_getenv|getenv)\s*\(\s*"(LPT(?:SIM)?_[A-Z0-9_]+)"')
# The one setting that is the table's own, not a backend's: it chooses the row.
TABLE_SETTING = "LPT_BACKEND"


def code_text(path):
    """The file without its comments and preprocessor lines, strings kept."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    out = []
    for line in text.split("\n"):
        if line.lstrip().startswith("#"):
            continue
        # A // outside a string ends the code of the line.
        in_string, i = False, 0
        while i < len(line):
            c = line[i]
            if c == "\\" and in_string:
                i += 2
                continue
            if c == '"':
                in_string = not in_string
            elif not in_string and line.startswith("//", i):
                line = line[:i]
                break
            i += 1
        out.append(line)
    return "\n".join(out)


def product_files(root):
    for folder in PRODUCT:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".cc", ".h")):
                    yield os.path.join(dirpath, name)


class SettingsReadAgainstTheTable(unittest.TestCase):
    root = None
    programs = []

    def setUp(self):
        self.named, self.read, self.raw = {}, {}, {}
        for path in product_files(self.root):
            text = code_text(path)
            rel = os.path.relpath(path, self.root)
            for m in SETTING.finditer(text):
                self.named.setdefault(m.group(1), rel)
            for m in READ.finditer(text):
                self.read.setdefault(m.group(2), rel)
            for m in RAW_READ.finditer(text):
                self.raw.setdefault(m.group(2), rel)

    def help_settings(self, program):
        r = subprocess.run([program, "--help"], capture_output=True, text=True,
                           env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")})
        self.assertEqual(r.returncode, 0, r.stderr)
        return set(HELP_LINE.findall(r.stdout))

    def test_the_walk_finds_the_reads(self):
        # The walk itself: the reads of each kind are seen where they are.
        for name in ("LPT_BACKEND", "LPT_GPIO_CHIP", "LPT_FTDI_LINES", "LPTSIM_TRACE_BUS"):
            self.assertIn(name, self.read, f"no read of {name} found: the walk is broken")

    def test_backend_settings_are_read_through_their_row(self):
        for name, where in sorted(self.raw.items()):
            with self.subTest(setting=name):
                self.assertEqual(name, TABLE_SETTING,
                                 f"{where} reads {name} from the environment, past its backend's row "
                                 "(lpt::ReadSetting)")

    def test_every_setting_the_code_names_is_in_help(self):
        self.assertTrue(self.programs, "no program given")
        for program in self.programs:
            listed = self.help_settings(program)
            for name, where in sorted(self.named.items()):
                with self.subTest(program=os.path.basename(program), setting=name):
                    self.assertIn(name, listed, f"{where} names {name}, which --help does not list")

    def test_every_setting_in_help_is_read(self):
        for program in self.programs:
            for name in sorted(self.help_settings(program)):
                with self.subTest(program=os.path.basename(program), setting=name):
                    self.assertIn(name, self.read, f"--help lists {name}, which no code reads")


if __name__ == "__main__":
    SettingsReadAgainstTheTable.root = os.path.abspath(sys.argv[1])
    SettingsReadAgainstTheTable.programs = sys.argv[2:]
    unittest.main(argv=sys.argv[:1])
