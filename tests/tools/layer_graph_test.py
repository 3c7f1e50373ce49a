#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tools/layer-graph --check on a copy of the tree's code, with one fault
planted at a time (a system call in sim/, an include that reaches up, a
circle of includes): each must be refused with the file and line it is on, and
what only looks like a fault (a comment, a string, a header a glue folder may
use) must not be."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TOOL = os.path.join(ROOT, "tools", "layer-graph")
FOLDERS = ["host", "board", "sim", "console", "port", "lcd", "ds1620", "simport", "entry", "thermopanel",
           "marquee", "lptcheck"]

# (what is planted, file it goes into, the line, the start of the refusal or
# None when the check must still pass)
CASES = [
    ("fcntl", "sim/planted.cc", "#include <fcntl.h>", "sim/planted.cc:2: sim/ includes <fcntl.h>"),
    ("unistd", "sim/planted.h", "#include <unistd.h>", "sim/planted.h:2: sim/ includes <unistd.h>"),
    ("sys_stat", "sim/planted.cc", "#include <sys/stat.h>",
     "sim/planted.cc:2: sim/ includes <sys/stat.h>"),
    ("spaced", "sim/planted.cc", "  #  include   <sys/file.h>",
     "sim/planted.cc:2: sim/ includes <sys/file.h>"),
    ("fstream", "sim/planted.cc", "#include <fstream>", "sim/planted.cc:2: sim/ includes <fstream>"),
    ("getenv", "sim/planted.cc", 'const char* v = std::getenv("HOME");',
     "sim/planted.cc:2: sim/ calls getenv"),
    ("secure_getenv", "sim/planted.cc", 'const char* v = secure_getenv("HOME");',
     "sim/planted.cc:2: sim/ calls secure_getenv"),
    ("fopen", "sim/planted.cc", 'auto* f = std::fopen("x", "w");',
     "sim/planted.cc:2: sim/ calls fopen"),
    ("upward", "sim/planted.cc", '#include "port/lpt.h"', "sim/planted.cc:2: sim/ includes port/lpt.h"),
    ("in_a_comment", "sim/planted.cc", "// getenv and <unistd.h> are the glue's", None),
    ("in_a_block_comment", "sim/planted.cc", "/* #include <unistd.h>\n   getenv */", None),
    ("in_a_string", "sim/planted.cc", 'const char* k = "set LPTSIM_TEMP, not getenv";', None),
    ("a_longer_name", "sim/planted.cc", "int my_getenv_count = 0;", None),
    ("in_the_glue", "simport/planted.cc", "#include <unistd.h>", None),
    ("board_pure", "board/planted.h", "#include <unistd.h>",
     "board/planted.h:2: board/ includes <unistd.h>"),
    ("board_upward", "board/planted.h", '#include "sim/pins.h"',
     "board/planted.h:2: board/ includes sim/pins.h, but board/ may include nothing"),
    # A backend's folder is a layer of its own, apart from port/ around it.
    ("contract_upward", "port/contract/planted.cc", '#include "port/lpt.h"',
     "port/contract/planted.cc:2: port/contract/ includes port/lpt.h"),
    ("backend_sideways", "port/io/planted.cc", '#include "port/ppdev/ppdev_backend.h"',
     "port/io/planted.cc:2: port/io/ includes port/ppdev/ppdev_backend.h"),
    ("backend_in_its_folder", "port/io/planted.cc", '#include "port/contract/port_backend.h"', None),
]


class LayerGraphCheck(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="layer-graph-")
        for folder in FOLDERS:
            src = os.path.join(ROOT, folder)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(self.tree, folder),
                                ignore=shutil.ignore_patterns("*.txt", "*.md"))

    def tearDown(self):
        shutil.rmtree(self.tree)

    def check(self):
        return subprocess.run([sys.executable, TOOL, "--root", self.tree, "--check"],
                              capture_output=True, text=True)

    def test_the_tree_as_it_is_passes(self):
        r = self.check()
        self.assertEqual((r.returncode, r.stderr), (0, ""))

    def test_each_planted_fault(self):
        for name, where, line, refusal in CASES:
            with self.subTest(name):
                path = os.path.join(self.tree, where)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("// SPDX-License-Identifier: MIT\n" + line + "\n")
                try:
                    r = self.check()
                finally:
                    os.remove(path)
                if refusal is None:
                    self.assertEqual((r.returncode, r.stderr), (0, ""))
                else:
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn("layer-graph: " + refusal, r.stderr)

    def plant(self, files):
        for where, text in files.items():
            with open(os.path.join(self.tree, where), "w", encoding="utf-8") as f:
                f.write("// SPDX-License-Identifier: MIT\n" + text + "\n")

    def test_a_circle_between_files_of_one_folder(self):
        # x.h and x.cc count as one: x.cc -> y.h, y.cc -> x.h is a circle.
        self.plant({"host/planted_x.h": "", "host/planted_x.cc": '#include "host/planted_y.h"',
                    "host/planted_y.h": "", "host/planted_y.cc": '#include "host/planted_x.h"'})
        r = self.check()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("a circle of includes: host/planted_x -> host/planted_y -> host/planted_x",
                      r.stderr)

    def test_a_file_and_its_own_header_are_no_circle(self):
        self.plant({"host/planted_x.h": '#include "host/planted_y.h"',
                    "host/planted_x.cc": '#include "host/planted_x.h"',
                    "host/planted_y.h": ""})
        r = self.check()
        self.assertEqual((r.returncode, r.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
