// SPDX-License-Identifier: MIT
// What rix-device-service sends, read namespace-aware (a client that strips
// prefixes would not notice unqualified elements), and how it answers bad
// input: each time a well-formed SOAP 1.2 fault that a client can parse,
// and the daemon serving on afterwards.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['xml2js']);
const { startCamera } = require('../../examples/device-service/harness/camera');
const { NS, security, envelope, post, parse, child, bodyOf, faultOf } = require('./soap');
const answers = require('./answers');

// The element's descendants that are not in @uri, as "{uri}local" texts.
function foreignElements(node, uri, except = []) {
  const found = [];
  for (const c of node.children) {
    if (except.includes(c.local))
      continue;
    if (c.uri !== uri)
      found.push(`{${c.uri}}${c.local}`);
    found.push(...foreignElements(c, uri, except));
  }
  return found;
}

describe('the device service on the wire', () => {
  let camera;
  let token;
  before(async () => {
    camera = await startCamera();
    answers.record(camera.port);
    token = () => security({ username: camera.username, password: camera.password });
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  async function answer(body, header = '') {
    const { status, xml } = await post(camera, envelope(body, header));
    assert.equal(status, 200, xml);
    assert.ok(!xml.includes(':Header'), 'the request header is not sent back');
    return bodyOf(await parse(xml));
  }

  it('qualifies every element of the answers with its schema namespace', async () => {
    const time = await answer('<tds:GetSystemDateAndTime/>', token());
    const system = child(time, NS.device, 'SystemDateAndTime');
    assert.ok(child(child(child(system, NS.schema, 'UTCDateTime'), NS.schema, 'Time'), NS.schema, 'Hour'));
    assert.deepEqual(foreignElements(system, NS.schema), []);

    const information = await answer('<tds:GetDeviceInformation/>', token());
    assert.deepEqual(information.children.map((c) => `{${c.uri}}${c.local}`),
      ['Manufacturer', 'Model', 'FirmwareVersion', 'SerialNumber', 'HardwareId'].map((n) => `{${NS.device}}${n}`));

    const relays = await answer('<tds:GetRelayOutputs/>', token());
    const relay = child(relays, NS.device, 'RelayOutputs');
    assert.deepEqual(child(relay, NS.schema, 'Properties').children.map((c) => `{${c.uri}}${c.local}`),
      ['Mode', 'DelayTime', 'IdleState'].map((n) => `{${NS.schema}}${n}`));
    const options = await answer('<tmd:GetRelayOutputOptions/>', token());
    assert.deepEqual(child(options, NS.deviceIO, 'RelayOutputOptions').children.map((c) => `{${c.uri}}${c.local}`),
      ['Mode', 'Mode', 'DelayTimes'].map((n) => `{${NS.deviceIO}}${n}`));

    const inputOptions = await answer('<tmd:GetDigitalInputConfigurationOptions><tmd:Token>0</tmd:Token>' +
      '</tmd:GetDigitalInputConfigurationOptions>', token());
    assert.deepEqual([inputOptions.uri, inputOptions.local], [NS.deviceIO, 'GetDigitalInputConfigurationOptionsResponse']);
    assert.deepEqual(child(inputOptions, NS.deviceIO, 'DigitalInputOptions').children.map((c) => `{${c.uri}}${c.local}=${c.text}`),
      [`{${NS.deviceIO}}IdleState=open`, `{${NS.deviceIO}}IdleState=closed`]);
    const configured = await answer('<tmd:SetDigitalInputConfigurations><tmd:DigitalInputs token="0" IdleState="open"/>' +
      '</tmd:SetDigitalInputConfigurations>', token());
    assert.deepEqual([configured.uri, configured.local, configured.children], [NS.deviceIO, 'SetDigitalInputConfigurationsResponse', []]);
    const inputs = await answer('<tmd:GetDigitalInputs/>', token());
    assert.deepEqual(child(inputs, NS.deviceIO, 'DigitalInputs').attributes, { token: '0', IdleState: 'open' });

    // All the capabilities: the device's with its I/O, and the device-IO
    // service's in the extension; the category Device leaves that out.
    const all = child(await answer('<tds:GetCapabilities/>'), NS.device, 'Capabilities');
    const io = child(child(all, NS.schema, 'Device'), NS.schema, 'IO');
    assert.deepEqual(io.children.map((c) => `{${c.uri}}${c.local}=${c.text}`),
      [`{${NS.schema}}InputConnectors=1`, `{${NS.schema}}RelayOutputs=1`]);
    const deviceIO = child(child(all, NS.schema, 'Extension'), NS.schema, 'DeviceIO');
    assert.deepEqual(deviceIO.children.map((c) => c.local),
      ['XAddr', 'VideoSources', 'VideoOutputs', 'AudioSources', 'AudioOutputs', 'RelayOutputs']);
    assert.deepEqual(foreignElements(all, NS.schema), []);
    const device = child(await answer('<tds:GetCapabilities><tds:Category>Device</tds:Category></tds:GetCapabilities>'),
      NS.device, 'Capabilities');
    assert.deepEqual(device.children.map((c) => `{${c.uri}}${c.local}`), [`{${NS.schema}}Device`]);

    const services = await answer('<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability></tds:GetServices>');
    for (const service of services.children) {
      assert.ok(child(service, NS.device, 'Namespace') && child(service, NS.device, 'XAddr'));
      assert.deepEqual(foreignElements(child(service, NS.device, 'Version'), NS.schema), []);
    }
    const listed = services.children.find((s) => child(s, NS.device, 'Namespace').text === NS.deviceIO);
    const own = child(child(listed, NS.device, 'Capabilities'), NS.deviceIO, 'Capabilities');
    assert.equal(own.attributes.RelayOutputs, '1');
    assert.equal(own.attributes.DigitalInputOptions, 'true');
  });

  it('answers every service\'s capabilities and the WSDL address without credentials', async () => {
    for (const [prefix, uri] of [['tds', NS.device], ['tmd', NS.deviceIO], ['trt', NS.media]]) {
      const response = await answer(`<${prefix}:GetServiceCapabilities/>`);
      assert.deepEqual([response.uri, response.local, response.children.map((c) => `{${c.uri}}${c.local}`)],
        [uri, 'GetServiceCapabilitiesResponse', [`{${uri}}Capabilities`]]);
    }
    const wsdl = await answer('<tds:GetWsdlUrl/>');
    assert.equal(child(wsdl, NS.device, 'WsdlUrl').text, 'http://www.onvif.org/ver10/device/wsdl/devicemgmt.wsdl');
  });

  it('takes new relay settings through the device-IO service, with credentials', async () => {
    const settings = (properties) => `<tmd:SetRelayOutputSettings>${properties}</tmd:SetRelayOutputSettings>`;
    const relay = (mode) => `<tmd:RelayOutput token="1"><tt:Properties><tt:Mode>${mode}</tt:Mode>` +
      '<tt:DelayTime>PT3S</tt:DelayTime><tt:IdleState>open</tt:IdleState></tt:Properties></tmd:RelayOutput>';
    await expectFault(envelope(settings(relay('Monostable'))), ['Sender', 'NotAuthorized']);
    await expectFault(envelope(settings(''), token()), ['Sender', 'InvalidArgVal']);
    await answer(settings(relay('Monostable')), token());
    const relays = await answer('<tds:GetRelayOutputs/>', token());
    const properties = child(child(relays, NS.device, 'RelayOutputs'), NS.schema, 'Properties');
    assert.deepEqual(properties.children.map((c) => c.text), ['Monostable', 'PT3S', 'open']);
    await answer(settings(relay('Bistable').replace('PT3S', 'PT5S')), token());
  });

  const bad = {
    'malformed XML': [envelope('<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability><</tds:GetServices>'),
      ['Sender', 'WellFormed']],
    'XML that ends early': [envelope('<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability></tds:GetServices>').slice(0, -40),
      ['Sender', 'WellFormed']],
    'an unknown operation': [envelope('<tds:GetZoomLevel/>'), ['Receiver', 'ActionNotSupported']],
    'a device operation that the daemon leaves out': [envelope('<tds:GetNTP/>'), ['Receiver', 'ActionNotSupported']],
    'a device-IO operation that the daemon leaves out': [envelope('<tmd:GetSerialPorts/>'),
      ['Receiver', 'ActionNotSupported']],
    'a media operation that the daemon leaves out': [envelope('<trt:GetStreamUri><trt:StreamSetup><tt:Stream>' +
      'RTP-Unicast</tt:Stream><tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>' +
      '<trt:ProfileToken>profile_1_h264</trt:ProfileToken></trt:GetStreamUri>'), ['Receiver', 'ActionNotSupported']],
    'an element name that is not UTF-8': [Buffer.concat([Buffer.from(envelope('@').split('@')[0] + '<tds:Get'),
      Buffer.from([0xff, 0xfe, 0xc3]), Buffer.from('Info/></s:Body></s:Envelope>')]), ['Sender', 'WellFormed']],
    'a header that must be understood and is not': [envelope('<tds:GetSystemDateAndTime/>',
      '<x:Trace s:mustUnderstand="1" xmlns:x="urn:example:unknown-header">x</x:Trace>'), ['MustUnderstand']],
    'an oversize request': [envelope(`<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability><tds:Pad>${'x'.repeat(200000)}</tds:Pad></tds:GetServices>`),
      ['Sender', 'WellFormed']],
  };
  const user = (options) => () => envelope('<tds:GetDeviceInformation/>', security({ username: camera.username, password: camera.password, ...options }));
  const refused = {
    'a wrong password': user({ password: 'wrong' }),
    'an unknown user': user({ username: 'nobody' }),
    'a missing nonce': user({ withNonce: false }),
    'a stale nonce': user({ created: new Date(Date.now() - 3600 * 1000) }),
    'a creation time in the future': user({ created: new Date(Date.now() + 3600 * 1000) }),
  };

  async function expectFault(payload, [codeClass, subcode]) {
    const { xml } = await post(camera, payload);
    const fault = faultOf(await parse(xml), xml);
    assert.equal(fault.codes[0].uri, NS.envelope, xml);
    assert.equal(fault.codes[0].local, codeClass, xml);
    if (subcode)
      assert.deepEqual([fault.codes[1].uri, fault.codes[1].local], [NS.error, subcode], xml);
    assert.equal(fault.lang, 'en');
    assert.ok(fault.reason, xml);
    assert.ok(!xml.includes(':Header'), 'the request header is not sent back');
  }

  for (const [name, [payload, expected]] of Object.entries(bad)) {
    it(`answers ${name} with a fault and serves on`, async () => {
      await expectFault(payload, expected);
      await answer('<tds:GetSystemDateAndTime/>');
    });
  }

  for (const [name, payload] of Object.entries(refused)) {
    it(`refuses ${name} as not authorized`, async () => {
      await expectFault(payload(), ['Sender', 'NotAuthorized']);
      await answer('<tds:GetDeviceInformation/>', token());
    });
  }

  it('refuses a token that is sent again', async () => {
    const once = envelope('<tds:GetDeviceInformation/>', token());
    assert.equal((await post(camera, once)).status, 200);
    await expectFault(once, ['Sender', 'NotAuthorized']);
  });
  // WS-Addressing as WCF-style clients send it: the answer's header carries
  // the matching Action and RelatesTo; a reply address other than the
  // anonymous one is refused, as the answer only goes back on the request's
  // connection.
  describe('WS-Addressing', () => {
    const WSA = 'http://www.w3.org/2005/08/addressing';
    const action = (operation) => `${NS.device}/${operation}`;
    const wsa = ({ operation, messageId, replyTo, faultTo }) =>
      `<a:Action s:mustUnderstand="1" xmlns:a="${WSA}">${action(operation)}</a:Action>` +
      `<a:To s:mustUnderstand="1" xmlns:a="${WSA}">http://${camera.hostname}:${camera.port}${camera.path}</a:To>` +
      (messageId ? `<a:MessageID xmlns:a="${WSA}">${messageId}</a:MessageID>` : '') +
      (replyTo ? `<a:ReplyTo xmlns:a="${WSA}"><a:Address>${replyTo}</a:Address></a:ReplyTo>` : '') +
      (faultTo ? `<a:FaultTo xmlns:a="${WSA}"><a:Address>${faultTo}</a:Address></a:FaultTo>` : '');
    const id = 'urn:uuid:5f3b6a52-2c1e-4d7a-9b0e-3a1f0c9d8e77';
    const anonymous = `${WSA}/anonymous`;
    const faultAction = `${WSA}/soap/fault`;
    const cases = {
      'Action and To marked mustUnderstand': {
        operation: 'GetSystemDateAndTime', authenticated: false,
        action: action('GetSystemDateAndTimeResponse'), relatesTo: undefined,
      },
      'a MessageID and the anonymous ReplyTo': {
        operation: 'GetDeviceInformation', authenticated: true, messageId: id, replyTo: anonymous,
        action: action('GetDeviceInformationResponse'), relatesTo: id,
      },
      'a MessageID and a refused token': {
        operation: 'GetDeviceInformation', authenticated: false, messageId: id,
        codes: ['Sender', 'NotAuthorized'], action: faultAction, relatesTo: id,
      },
      'a ReplyTo elsewhere': {
        operation: 'GetSystemDateAndTime', authenticated: false, messageId: id, replyTo: 'http://192.0.2.1/sink',
        codes: ['Sender'], action: faultAction, relatesTo: id,
      },
      'a FaultTo elsewhere': {
        operation: 'GetSystemDateAndTime', authenticated: false, faultTo: 'http://192.0.2.1/sink',
        codes: ['Sender'], action: faultAction, relatesTo: undefined,
      },
    };
    for (const [name, c] of Object.entries(cases)) {
      it(`answers ${name}`, async () => {
        const body = `<tds:${c.operation}/>`;
        const header = wsa(c) + (c.authenticated ? token() : '');
        const { status, xml } = await post(camera, envelope(body, header));
        assert.equal(status === 200, !c.codes, xml);
        const tree = await parse(xml);
        const answered = child(tree, NS.envelope, 'Header');
        assert.ok(answered, xml);
        assert.deepEqual(answered.children.map((h) => `{${h.uri}}${h.local}=${h.text}`).sort(),
          [`{${WSA}}Action=${c.action}`, ...(c.relatesTo ? [`{${WSA}}RelatesTo=${c.relatesTo}`] : [])].sort(), xml);
        if (c.codes) {
          const fault = faultOf(tree, xml);
          assert.deepEqual(fault.codes.map((code) => code.local), c.codes, xml);
          assert.equal(fault.codes[0].uri, NS.envelope);
        } else {
          const element = bodyOf(tree);
          assert.deepEqual([element.uri, element.local], [NS.device, `${c.operation}Response`]);
        }
        await answer('<tds:GetSystemDateAndTime/>');
      });
    }
  });
});
