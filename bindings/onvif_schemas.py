#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs wsdl2h on the ONVIF service descriptions of a schema folder.

The schemas import the W3C and OASIS schemas by web address; wsdl2h cannot
follow those offline. The folder's ver10/ and external/ are copied into the
build directory and every absolute schema location that external/catalog.xml
maps (or whose file name external/ holds) is rewritten to the local copy.

usage: onvif_schemas.py WSDL2H TYPEMAP SCHEMA_FOLDER WORK_DIR OUTPUT_HEADER
"""

import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SERVICES = ['ver10/device/wsdl/devicemgmt.wsdl', 'ver10/deviceio.wsdl', 'ver10/media/wsdl/media.wsdl']
LOCATION = re.compile(r'\b((?:schemaL|l)ocation\s*=\s*)"(https?://[^"]*)"')


def fail(message):
    sys.exit('ONVIF bindings: ' + message)


def catalog_map(external):
    """Web address -> local file of the catalog's uri and system entries."""
    mapping = {}
    path = os.path.join(external, 'catalog.xml')
    if not os.path.isfile(path):
        return mapping
    for entry in ET.parse(path).getroot():
        name = entry.get('name') or entry.get('systemId')
        if name and entry.get('uri'):
            mapping[name] = os.path.join(external, entry.get('uri'))
    return mapping


def rewrite_locations(root, external, mapping):
    for directory, _, names in os.walk(root):
        for name in names:
            if not name.endswith(('.xsd', '.wsdl')) and directory != external:
                continue
            path = os.path.join(directory, name)
            with open(path, encoding='utf-8', errors='surrogateescape') as f:
                text = f.read()

            def local(match):
                address = match.group(2)
                target = mapping.get(address)
                if target is None:
                    candidate = os.path.join(external, address.rstrip('/').rsplit('/', 1)[-1])
                    target = candidate if os.path.isfile(candidate) else None
                if target is None:
                    return match.group(0)
                return '%s"%s"' % (match.group(1), os.path.relpath(target, directory))

            rewritten = LOCATION.sub(local, text)
            if rewritten != text:
                with open(path, 'w', encoding='utf-8', errors='surrogateescape') as f:
                    f.write(rewritten)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    wsdl2h, typemap, folder, work, output = sys.argv[1:]
    missing = [p for p in SERVICES + ['external/catalog.xml'] if not os.path.isfile(os.path.join(folder, p))]
    if missing:
        fail('the schema folder %s lacks %s' % (folder, ', '.join(missing)))

    schemas = os.path.join(work, 'schemas')
    shutil.rmtree(schemas, ignore_errors=True)
    for part in ('ver10', 'external'):
        shutil.copytree(os.path.join(folder, part), os.path.join(schemas, part))
    external = os.path.join(schemas, 'external')
    rewrite_locations(schemas, external, catalog_map(external))

    log_path = os.path.join(work, 'wsdl2h.log')
    with open(log_path, 'w') as log:
        result = subprocess.run([wsdl2h, '-c', '-t', typemap, '-o', os.path.abspath(output)]
                                + [os.path.join(schemas, s) for s in SERVICES],
                                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    if result.returncode != 0 or not os.path.isfile(output):
        with open(log_path) as log:
            sys.stderr.write(''.join(log.readlines()[-20:]))
        if os.path.exists(output):
            os.remove(output)
        fail('wsdl2h failed on the service descriptions of %s (log: %s)' % (folder, log_path))


if __name__ == '__main__':
    main()
