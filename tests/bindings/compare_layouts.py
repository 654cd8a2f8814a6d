#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the record-layout listing built against the stand-in bindings and the
one built against the bindings librixutil is built with, and fails on the
first line that differs.

usage: compare_layouts.py STAND_IN_LISTER BINDINGS_LISTER
"""

import difflib
import subprocess
import sys

stand_in, bindings = (subprocess.run([p], check=True, capture_output=True, text=True).stdout.splitlines()
                      for p in sys.argv[1:3])
if stand_in != bindings:
    sys.stdout.writelines(line + '\n' for line in difflib.unified_diff(
        stand_in, bindings, 'stand-in bindings/rixsoap.h', 'bindings the library is built with', lineterm=''))
    sys.exit(1)
print('%d lines of record layout are the same in both bindings' % len(stand_in))
