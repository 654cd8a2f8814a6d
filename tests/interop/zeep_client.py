#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Calls one operation of the device service with python3-zeep, a
WSDL-driven client of another code base, reading the official ONVIF
descriptions: the web addresses that the schemas import are read from the
local copies that the schema folder's XML catalog names.

    zeep_client.py SCHEMAS URL USER PASSWORD OPERATION [JSON-ARGUMENTS]

Prints one JSON object: {"result": ...} with the answer as zeep parsed it,
or {"fault": {"message", "codes"}}; and "answer", the XML received."""
import base64
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

from lxml import etree

from zeep import Client, Settings
from zeep.exceptions import Fault
from zeep.helpers import serialize_object
from zeep.plugins import HistoryPlugin
from zeep.transports import Transport
from zeep.wsse.username import UsernameToken

CATALOG_NS = '{urn:oasis:names:tc:entity:xmlns:xml:catalog}'


class LocalTransport(Transport):
    """Reads the schemas from the catalog's local copies; only the service
    itself is reached over the network."""

    def __init__(self, schemas, **kwargs):
        super().__init__(**kwargs)
        external = os.path.join(schemas, 'external')
        catalog = ElementTree.parse(os.path.join(external, 'catalog.xml')).getroot()
        self.local = {entry.get('name') or entry.get('systemId'): os.path.join(external, entry.get('uri'))
                      for entry in catalog if entry.tag in (CATALOG_NS + 'uri', CATALOG_NS + 'system')}
        self.beside = {name: os.path.join(external, name) for name in os.listdir(external)}

    def load(self, url):
        # A relative import inside a local copy resolves against the web
        # address it was read for: the copy beside it answers it then.
        local = self.local.get(url) or self.beside.get(url.rsplit('/', 1)[-1])
        if local:
            with open(local, 'rb') as document:
                return document.read()
        if url.startswith(('http://', 'https://')):
            raise IOError(f'not read from the web: {url}')
        return super().load(url)


def plain(value):
    if isinstance(value, bytes):
        return {'base64': base64.b64encode(value).decode('ascii')}
    if isinstance(value, dict):
        return {key: plain(item) for key, item in value.items()}
    if isinstance(value, list):
        return [plain(item) for item in value]
    if hasattr(value, 'isoformat'):
        return value.isoformat()
    return value


def main(argv):
    schemas, url, user, password, operation = argv[:5]
    arguments = json.loads(argv[5]) if len(argv) > 5 else {}
    for key, value in list(arguments.items()):
        arguments[key] = decode(value)
    wsdl = os.path.join(schemas, 'ver10', 'device', 'wsdl', 'devicemgmt.wsdl')
    history = HistoryPlugin()
    client = Client(wsdl, transport=LocalTransport(schemas, timeout=10), plugins=[history],
                    settings=Settings(strict=True),
                    wsse=UsernameToken(user, password, use_digest=True) if user else None)
    service = client.create_service('{http://www.onvif.org/ver10/device/wsdl}DeviceBinding', url)
    output = {}
    try:
        output['result'] = plain(serialize_object(getattr(service, operation)(**arguments)))
    except Fault as fault:
        codes = []
        if fault.subcodes:
            codes = [code.localname if hasattr(code, 'localname') else str(code) for code in fault.subcodes]
        output['fault'] = {'message': fault.message, 'codes': codes}
    last = history.last_received
    output['answer'] = etree.tostring(last['envelope'], encoding='unicode') if last else ''
    print(json.dumps(output))
    return 0


def decode(value):
    """Certificates travel as {"base64": ...} in the arguments."""
    if isinstance(value, dict) and set(value) == {'base64'}:
        return base64.b64decode(value['base64'])
    if isinstance(value, dict):
        return {key: decode(item) for key, item in value.items()}
    if isinstance(value, list):
        return [decode(item) for item in value]
    return value


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
