// SPDX-License-Identifier: MIT
// A valid request body of every operation that rix-device-service
// implements, by its prefixed name (the schemas tell what each cannot do
// without: required_parts.py), and the relay requests that tests vary.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const { source } = require('../../examples/device-service/harness/camera');

const relayState = (state) => '<tds:SetRelayOutputState><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
  `${state}</tds:SetRelayOutputState>`;
const relaySettings = (properties) => '<tds:SetRelayOutputSettings><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
  `<tds:Properties>${properties}</tds:Properties></tds:SetRelayOutputSettings>`;

const certificate = (element, id, file) => `<tds:${element}><tt:CertificateID>${id}</tt:CertificateID>` +
  `<tt:Certificate><tt:Data>${new crypto.X509Certificate(fs.readFileSync(path.join(source, 'platform', 'certset',
    'testdata', file))).raw.toString('base64')}</tt:Data></tt:Certificate></tds:${element}>`;
const operations = {
  'tds:GetSystemDateAndTime': '<tds:GetSystemDateAndTime/>',
  'tds:GetServices': '<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>',
  'tds:GetServiceCapabilities': '<tds:GetServiceCapabilities/>',
  'tds:GetWsdlUrl': '<tds:GetWsdlUrl/>',
  'tds:GetCapabilities': '<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>',
  'tds:GetDeviceInformation': '<tds:GetDeviceInformation/>',
  'tds:GetScopes': '<tds:GetScopes/>',
  'tds:GetHostname': '<tds:GetHostname/>',
  'tds:SetHostname': '<tds:SetHostname><tds:Name>cam-walk</tds:Name></tds:SetHostname>',
  'tds:GetDNS': '<tds:GetDNS/>',
  'tds:SetDNS': '<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:SearchDomain>example.com</tds:SearchDomain>' +
    '<tds:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>192.168.1.1</tt:IPv4Address></tds:DNSManual></tds:SetDNS>',
  'tds:GetNetworkInterfaces': '<tds:GetNetworkInterfaces/>',
  'tds:SetSystemDateAndTime': '<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>' +
    '<tds:DaylightSavings>false</tds:DaylightSavings><tds:TimeZone><tt:TZ>UTC0</tt:TZ></tds:TimeZone>' +
    '<tds:UTCDateTime><tt:Time><tt:Hour>10</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time>' +
    '<tt:Date><tt:Year>2027</tt:Year><tt:Month>1</tt:Month><tt:Day>4</tt:Day></tt:Date></tds:UTCDateTime>' +
    '</tds:SetSystemDateAndTime>',
  'tds:GetSystemLog': '<tds:GetSystemLog><tds:LogType>System</tds:LogType></tds:GetSystemLog>',
  'tds:SystemReboot': '<tds:SystemReboot/>',
  'tds:GetCertificates': '<tds:GetCertificates/>',
  'tds:GetCACertificates': '<tds:GetCACertificates/>',
  'tds:LoadCertificates': `<tds:LoadCertificates>${certificate('NVTCertificate', 'walk', 'server.pem')}</tds:LoadCertificates>`,
  'tds:LoadCACertificates': '<tds:LoadCACertificates>' +
    `${certificate('CACertificate', 'walk-ca', 'root-ca.pem')}</tds:LoadCACertificates>`,
  'tds:GetRelayOutputs': '<tds:GetRelayOutputs/>',
  'tds:SetRelayOutputSettings': relaySettings('<tt:Mode>Bistable</tt:Mode><tt:DelayTime>PT5S</tt:DelayTime>' +
    '<tt:IdleState>open</tt:IdleState>'),
  'tds:SetRelayOutputState': relayState('<tds:LogicalState>inactive</tds:LogicalState>'),
  // The device-IO service's relay list and switch take the device
  // service's elements.
  'tmd:GetRelayOutputs': '<tds:GetRelayOutputs/>',
  'tmd:SetRelayOutputState': relayState('<tds:LogicalState>inactive</tds:LogicalState>'),
  'tmd:SetRelayOutputSettings': '<tmd:SetRelayOutputSettings><tmd:RelayOutput token="1"><tt:Properties>' +
    '<tt:Mode>Bistable</tt:Mode><tt:DelayTime>PT5S</tt:DelayTime><tt:IdleState>open</tt:IdleState>' +
    '</tt:Properties></tmd:RelayOutput></tmd:SetRelayOutputSettings>',
  'tmd:GetServiceCapabilities': '<tmd:GetServiceCapabilities/>',
  'tmd:GetDigitalInputs': '<tmd:GetDigitalInputs/>',
  'tmd:GetRelayOutputOptions': '<tmd:GetRelayOutputOptions><tmd:RelayOutputToken>1</tmd:RelayOutputToken>' +
    '</tmd:GetRelayOutputOptions>',
  'tmd:GetDigitalInputConfigurationOptions': '<tmd:GetDigitalInputConfigurationOptions><tmd:Token>0</tmd:Token>' +
    '</tmd:GetDigitalInputConfigurationOptions>',
  'tmd:SetDigitalInputConfigurations': '<tmd:SetDigitalInputConfigurations>' +
    '<tmd:DigitalInputs token="0" IdleState="closed"/></tmd:SetDigitalInputConfigurations>',
  'trt:GetServiceCapabilities': '<trt:GetServiceCapabilities/>',
  'trt:GetProfiles': '<trt:GetProfiles/>',
  'trt:GetProfile': '<trt:GetProfile><trt:ProfileToken>profile_1_h264</trt:ProfileToken></trt:GetProfile>',
  'trt:GetVideoSources': '<trt:GetVideoSources/>',
  'trt:GetVideoSourceConfigurations': '<trt:GetVideoSourceConfigurations/>',
  'trt:GetVideoSourceConfiguration': '<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>vsc_0' +
    '</trt:ConfigurationToken></trt:GetVideoSourceConfiguration>',
  'trt:GetCompatibleVideoSourceConfigurations': '<trt:GetCompatibleVideoSourceConfigurations>' +
    '<trt:ProfileToken>profile_1_h264</trt:ProfileToken></trt:GetCompatibleVideoSourceConfigurations>',
  'trt:CreateProfile': '<trt:CreateProfile><trt:Name>Walk</trt:Name><trt:Token>walk</trt:Token></trt:CreateProfile>',
  'trt:DeleteProfile': '<trt:DeleteProfile><trt:ProfileToken>walk</trt:ProfileToken></trt:DeleteProfile>',
};

module.exports = { relayState, relaySettings, operations };
