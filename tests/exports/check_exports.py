#!/usr/bin/env python3
"""Compares the dynamic symbols that librixutil defines with the functions
and data objects that rixutil.h declares with RIXUTIL_API."""
import re
import subprocess
import sys

nm, header, library = sys.argv[1:4]

text = open(header, encoding='utf-8').read()
text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
text = re.sub(r'//[^\n]*', ' ', text)
declared = set()
for decl in re.findall(r'RIXUTIL_API\b([^;{]*)', text):
    if '#define' in decl:
        continue
    decl = ' '.join(decl.split())
    # A function: the name before the first "(" that is not a function
    # pointer's "(*"; data: the last identifier, arrays stripped.
    m = re.match(r'.*?\b([A-Za-z_]\w*)\s*\((?!\s*\*)', decl)
    if m:
        declared.add(m.group(1))
        continue
    decl = re.sub(r'\[.*?\]', '', decl)
    m = re.search(r'([A-Za-z_]\w*)\s*$', decl)
    if m:
        declared.add(m.group(1))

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
