#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks SOAP answers against the official ONVIF schemas.

    check_answers.py SCHEMA_FOLDER < answers.json

The input is a JSON list of {"request": TEXT, "answer": TEXT}. Each answer
must be a SOAP 1.2 envelope whose body holds one element that the schemas
declare globally (an ONVIF answer or a SOAP fault), valid as the whole
envelope; a capability element that a GetServices answer carries in a
service entry must be a global element of its service's schema and valid as
such. Prints one line for each answer that is not, and exits 1 if there is
any; 0 when all are valid.

The schema folder is used as its README describes: its copies of the W3C and
OASIS schemas stand in for their web addresses (external/catalog.xml), in a
copy of the folder made in a temporary directory with those locations
rewritten; the schemas of the three services are the ones embedded in their
WSDL documents. The schemas are read with an XSD 1.1 processor: the
device service's schema has a content model (an optional element before a
wildcard that accepts it too) that XSD 1.0's unique particle attribution
rule refuses and 1.1 allows.
"""
import json
import os
import re
import shutil
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ElementTree

import xmlschema

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'bindings'))
import onvif_schemas  # noqa: E402  the bindings' own rewriting of the schema locations

ENVELOPE = 'http://www.w3.org/2003/05/soap-envelope'
DEVICE = 'http://www.onvif.org/ver10/device/wsdl'
# The services whose WSDL documents embed their schema.
SERVICES = [
    (DEVICE, 'ver10/device/wsdl/devicemgmt.wsdl'),
    ('http://www.onvif.org/ver10/deviceIO/wsdl', 'ver10/deviceio.wsdl'),
    ('http://www.onvif.org/ver10/media/wsdl', 'ver10/media/wsdl/media.wsdl'),
]
DECLARATION = re.compile(r'\s(xmlns(?::[\w.-]+)?)="([^"]*)"')


def local_copy(folder, copy):
    """Copies @folder to @copy with every web address of the catalog
    replaced by the path of its local file, as the bindings are made."""
    for part in ('ver10', 'external'):
        shutil.copytree(os.path.join(folder, part), os.path.join(copy, part))
    external = os.path.join(copy, 'external')
    onvif_schemas.rewrite_locations(copy, external, onvif_schemas.catalog_map(external))
    # The SOAP 1.2 envelope schema refers to xml:lang without importing the
    # XML namespace.
    envelope = os.path.join(external, 'soap-envelope.xsd')
    with open(envelope, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'(<xs:schema\b[^>]*>)', r'\1<xs:import namespace="http://www.w3.org/XML/1998/namespace" '
                  r'schemaLocation="xml.xsd"/>', text, count=1)
    with open(envelope, 'w', encoding='utf-8') as f:
        f.write(text)


def embedded_schema(wsdl_path, namespace):
    """Writes the schema of @namespace that the WSDL document embeds beside
    it, with the document's namespace declarations; returns its path."""
    with open(wsdl_path, encoding='utf-8') as f:
        text = f.read()
    root = re.search(r'<wsdl:definitions\b[^>]*>', text).group(0)
    for match in re.finditer(r'<xs:schema\b([^>]*)>(.*?)</xs:schema>', text, re.S):
        attributes, content = match.groups()
        if f'targetNamespace="{namespace}"' not in attributes:
            continue
        own = dict(DECLARATION.findall(attributes))
        inherited = ''.join(f' {name}="{uri}"' for name, uri in DECLARATION.findall(root)
                            if name not in own and name != 'xmlns')
        path = wsdl_path + '.xsd'
        with open(path, 'w', encoding='utf-8') as f:
            f.write(f'<?xml version="1.0" encoding="utf-8"?>\n<xs:schema{inherited}{attributes}>{content}</xs:schema>\n')
        return path
    raise SystemExit(f'check_answers.py: {wsdl_path} embeds no schema of {namespace}')


def load_schemas(folder):
    with tempfile.TemporaryDirectory() as copy:
        local_copy(folder, copy)
        services = [(namespace, embedded_schema(os.path.join(copy, wsdl), namespace))
                    for namespace, wsdl in SERVICES]
        with warnings.catch_warnings():
            warnings.simplefilter('ignore')
            return xmlschema.XMLSchema11(os.path.join(copy, 'external', 'soap-envelope.xsd'), locations=services)


def problems(schema, answer):
    """What is wrong with one answer: a list of texts, empty when valid."""
    try:
        envelope = ElementTree.fromstring(answer.encode('utf-8'))
    except ElementTree.ParseError as error:
        return [f'not well-formed XML: {error}']
    if envelope.tag != f'{{{ENVELOPE}}}Envelope':
        return [f'not a SOAP 1.2 envelope but {envelope.tag}']
    body = envelope.find(f'{{{ENVELOPE}}}Body')
    found = []
    if body is None or len(body) != 1:
        found.append('the Body does not hold one element')
    # The body and the capability texts are wildcards that the schemas check
    # only where they know the element: each must be a global element, and a
    # capability element is checked as one of its own.
    namespaces = {prefix: uri for prefix, uri in re.findall(r'xmlns:([\w.-]+)="([^"]*)"', answer)}
    capabilities = []
    for service in envelope.iter(f'{{{DEVICE}}}Service'):
        holder = service.find(f'{{{DEVICE}}}Capabilities')
        capabilities.extend(holder if holder is not None else [])
    for element in (list(body) if body is not None else []) + capabilities:
        if element.tag not in schema.maps.elements:
            found.append(f'{element.tag} is no global element of the schemas')
    for element in capabilities:
        declaration = schema.maps.elements.get(element.tag)
        if declaration is not None:
            found.extend(f'{element.tag}: {error.reason}'
                         for error in declaration.iter_errors(element, namespaces=namespaces))
    found.extend(f'{error.reason} at {error.path}' for error in schema.iter_errors(answer))
    return found


def main(argv):
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    schema = load_schemas(argv[0])
    failed = 0
    for entry in json.load(sys.stdin):
        found = problems(schema, entry['answer'])
        if found:
            failed += 1
            print(f'answer to {entry["request"]}: ' + '; '.join(dict.fromkeys(found)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
