#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares the dynamic symbols that librixutil defines with the functions
and data objects that rixutil.h declares with RIXUTIL_API."""
import os
import subprocess
import sys

nm, header, library, export_map = sys.argv[1:5]
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(export_map))
from export_map import declared_names  # noqa: E402

declared = declared_names(header)

out = subprocess.run([nm, '-D', '--defined-only', library], check=True,
                     capture_output=True, text=True).stdout
exported = set()
for line in out.splitlines():
    parts = line.split()
    # AddressSanitizer adds an __odr_asan.<name> twin of every global.
    if len(parts) == 3 and parts[1] in 'TDBRVWiu' and not parts[2].startswith('__odr_asan.'):
        exported.add(parts[2].split('@')[0])

missing = sorted(declared - exported)
leaked = sorted(exported - declared)
for name in missing:
    print(f'declared but not exported: {name}')
for name in leaked:
    print(f'exported but not declared: {name}')
print(f'{len(declared)} declared, {len(exported)} exported')
sys.exit(1 if missing or leaked else 0)
