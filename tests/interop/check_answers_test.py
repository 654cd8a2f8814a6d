#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The schema check of the interop suite finds what is wrong with an answer
and passes a valid one.

    check_answers_test.py SCHEMA_FOLDER
"""
import sys
import unittest

try:
    import check_answers
except ImportError as error:  # xmlschema is missing
    print(f'SKIP: {error}')
    sys.exit(77)

ENVELOPE = ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope" xmlns:ter="http://www.onvif.org/ver10/error" '
            'xmlns:tt="http://www.onvif.org/ver10/schema" xmlns:tds="http://www.onvif.org/ver10/device/wsdl" '
            'xmlns:tmd="http://www.onvif.org/ver10/deviceIO/wsdl"><SOAP-ENV:Body>{}</SOAP-ENV:Body></SOAP-ENV:Envelope>')


def services(capabilities):
    return ENVELOPE.format(
        '<tds:GetServicesResponse><tds:Service><tds:Namespace>http://www.onvif.org/ver10/device/wsdl</tds:Namespace>'
        '<tds:XAddr>http://127.0.0.1/onvif/device_service</tds:XAddr>'
        f'<tds:Capabilities>{capabilities}</tds:Capabilities>'
        '<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>'
        '</tds:GetServicesResponse>')


DEVICE_CAPABILITIES = ('<tds:Capabilities><tds:Network IPFilter="false"/><tds:Security UsernameToken="{}"/>'
                       '<tds:System/><tds:Misc/></tds:Capabilities>')
FAULT = ENVELOPE.format(
    '<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value><SOAP-ENV:Subcode>'
    '<SOAP-ENV:Value>ter:NotAuthorized</SOAP-ENV:Value></SOAP-ENV:Subcode></SOAP-ENV:Code><SOAP-ENV:Reason>'
    '<SOAP-ENV:Text xml:lang="en">Sender not authorized</SOAP-ENV:Text></SOAP-ENV:Reason><SOAP-ENV:Detail>'
    '<SOAP-ENV:Text>The action requested requires authorization</SOAP-ENV:Text></SOAP-ENV:Detail></SOAP-ENV:Fault>')


class CheckAnswers(unittest.TestCase):
    schema = None

    def test_valid_answers_pass(self):
        for name, answer in [
            ('services with the device capabilities', services(DEVICE_CAPABILITIES.format('true'))),
            ('a fault with an ONVIF subcode', FAULT),
            ('digital inputs', ENVELOPE.format('<tmd:GetDigitalInputsResponse><tmd:DigitalInputs token="0" '
                                               'IdleState="open"/></tmd:GetDigitalInputsResponse>')),
        ]:
            with self.subTest(name):
                self.assertEqual(check_answers.problems(self.schema, answer), [])

    def test_faults_are_found(self):
        for name, answer, expected in [
            ('a capability attribute of the wrong type', services(DEVICE_CAPABILITIES.format('yes')),
             "'yes' is not a boolean value"),
            ('a capability element the schemas lack',
             services('<tmd:Capabilitiez xmlns:tmd="http://www.onvif.org/ver10/deviceIO/wsdl"/>'),
             'Capabilitiez is no global element'),
            ('a body element the schemas lack', ENVELOPE.format('<tds:GetZoomResponse/>'), 'no global element'),
            ('a required element left out', ENVELOPE.format(
                '<tds:GetDeviceInformationResponse><tds:Manufacturer>Zorv</tds:Manufacturer>'
                '</tds:GetDeviceInformationResponse>'), "Tag 'tds:Model' expected"),
            ('a fault code that SOAP 1.2 lacks', FAULT.replace('SOAP-ENV:Sender', 'SOAP-ENV:Client'), 'Fault'),
            ('a SOAP 1.1 envelope', ENVELOPE.format('').replace('2003/05/soap-envelope', 'soap/envelope'),
             'not a SOAP 1.2 envelope'),
            ('text that is no XML', 'Bad Request', 'not well-formed'),
        ]:
            with self.subTest(name):
                found = check_answers.problems(self.schema, answer)
                self.assertTrue(any(expected in problem for problem in found), found)


if __name__ == '__main__':
    CheckAnswers.schema = check_answers.load_schemas(sys.argv.pop(1))
    unittest.main()
