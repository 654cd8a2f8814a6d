#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The C API of librixutil as the header declares it: the functions and data
objects marked RIXUTIL_API. Run as a program, writes the linker version script
that exports exactly those names:  export_map.py HEADER OUTPUT."""
import re
import sys


def declared_names(header):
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
    return declared


def main(header, output):
    names = sorted(declared_names(header))
    # Everything else stays local, the C++ runtime's weak template instances
    # that an unoptimised build emits included.
    lines = ['{', '  global:'] + [f'    {name};' for name in names] + ['  local:', '    *;', '};']
    with open(output, 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(*sys.argv[1:3])
