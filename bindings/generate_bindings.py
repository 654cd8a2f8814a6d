#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Generates the daemon's gSOAP bindings with soapcpp2 and checks them.

The bindings must carry every record that librixutil reads or fills; a
header that lacks one stops the build here, naming what is missing, rather
than failing later in the library's own sources. Besides soapcpp2's files,
two sources are written: the namespace table of the bindings (soapcpp2's,
with the prefixes of the fault codes that the library assembles itself) and
the custom serialisers the bindings use.

usage: generate_bindings.py SOAPCPP2 GSOAP_SHARE INPUT_HEADER OUT_DIR IMPORT_DIR...
"""

import glob
import os
import re
import subprocess
import sys

PREFIX = 'rixsoap'
# What librixutil takes from the bindings, by gSOAP type name.
REQUIRED = [
    'SOAP_ENV__Fault', 'SOAP_ENV__Code', 'SOAP_ENV__Detail', 'SOAP_ENV__Reason',
    'XsoapStringList', 'XsoapCertificateSet',
    'tt__DigitalInput', 'tt__RelayOutputSettings', 'tmd__RelayOutputOptions',
    'tmd__DigitalInputConfigurationOptions',
    'tt__DigitalIdleState', 'tt__RelayMode', 'tt__RelayIdleState', 'xsd__boolean',
    'tt__ReferenceToken', 'xsd__duration', 'tt__FloatList',
]
# Prefixes the library writes into fault codes and subcodes itself.
FAULT_PREFIXES = [
    ('env', 'http://www.w3.org/2003/05/soap-envelope'),
    ('ter', 'http://www.onvif.org/ver10/error'),
]
# Custom serialisers of gSOAP's import headers: the type they declare and
# the source that implements it.
CUSTOM = [
    (re.compile(r'typedef struct timeval\s+xsd__dateTime;'), 'custom/struct_timeval.c'),
]


def fail(message):
    sys.exit('%s bindings: %s' % (PREFIX, message))


def write_if_changed(path, text):
    if os.path.isfile(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, 'w') as f:
        f.write(text)


def namespace_table(out_dir, header):
    tables = sorted(glob.glob(os.path.join(out_dir, '*.nsmap')))
    if not tables:
        fail('soapcpp2 wrote no namespace table for %s' % header)
    with open(tables[0]) as f:
        text = f.read()
    rows = ''
    for prefix, uri in FAULT_PREFIXES:
        if not re.search(r'\{\s*"%s"\s*,' % prefix, text):
            rows += '        { "%s", "%s", NULL, NULL },\n' % (prefix, uri)
    end = text.rfind('{ NULL, NULL, NULL, NULL}')
    if end < 0:
        fail('unexpected namespace table in %s' % tables[0])
    line_start = text.rfind('\n', 0, end) + 1
    text = text[:line_start] + rows + text[line_start:]
    return '// Generated from %s.\n#include "%sH.h"\n%s' % (os.path.basename(tables[0]), PREFIX, text)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    soapcpp2, gsoap_share, header, out_dir = sys.argv[1:5]
    import_dirs = [d for d in sys.argv[5:] if d]
    if not os.path.isfile(header):
        fail('no soapcpp2 input header %s' % header)

    for stale in glob.glob(os.path.join(out_dir, '*.nsmap')):
        os.remove(stale)
    log_path = os.path.join(out_dir, 'soapcpp2.log')
    with open(log_path, 'w') as log:
        result = subprocess.run([soapcpp2, '-2', '-x', '-L', '-p', PREFIX,
                                 '-I' + ':'.join(import_dirs), '-d', out_dir, header],
                                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    stub = os.path.join(out_dir, PREFIX + 'Stub.h')
    if result.returncode != 0 or not os.path.isfile(stub):
        with open(log_path) as log:
            sys.stderr.write(''.join(line for line in log if 'rror' in line)[-4000:])
        fail('soapcpp2 failed on %s (log: %s)' % (header, log_path))

    with open(stub) as f:
        declarations = f.read()
    missing = [name for name in REQUIRED if '#define SOAP_TYPE_%s ' % name not in declarations]
    if missing:
        fail('%s lacks what librixutil needs: %s' % (header, ', '.join(missing)))

    for side in ('Server', 'Client'):
        path = os.path.join(out_dir, PREFIX + side + '.cpp')
        if not os.path.isfile(path):
            write_if_changed(path, '// %s declares no service.\n' % os.path.basename(header))
    write_if_changed(os.path.join(out_dir, PREFIX + '_namespaces.cpp'), namespace_table(out_dir, header))
    custom = '// Custom serialisers the bindings declare.\n#include "%sH.h"\n' % PREFIX
    for declaration, source in CUSTOM:
        if declaration.search(declarations):
            custom += '#include "%s"\n' % os.path.join(gsoap_share, source)
    write_if_changed(os.path.join(out_dir, PREFIX + '_custom.cpp'), custom)


if __name__ == '__main__':
    main()
