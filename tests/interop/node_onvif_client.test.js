// SPDX-License-Identifier: MIT
// The npm client "node-onvif", of another code base than "onvif", drives
// rix-device-service through its device service class.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['node-onvif']);
const OnvifDevice = require('node-onvif/lib/modules/device');
const OnvifServiceDevice = require('node-onvif/lib/modules/service-device');
const onvifSoap = require('node-onvif/lib/modules/soap');

const { startCamera } = require('../../examples/device-service/harness/camera');
const answers = require('./answers');

describe('the node-onvif client', () => {
  let camera;
  let device;
  before(async () => {
    camera = await startCamera();
    answers.record(camera.port);
    device = new OnvifServiceDevice({ xaddr: camera.url, user: camera.username, pass: camera.password });
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  it('sets up a session with init(), then reads the device information and the relays', async () => {
    const session = new OnvifDevice({ xaddr: camera.url, user: camera.username, pass: camera.password });
    const information = await session.init();
    assert.deepEqual(information, {
      Manufacturer: 'Zorv', Model: 'Zorv Q1 Demo Camera', FirmwareVersion: '1.0.0', SerialNumber: 'ACCC8E000001',
      HardwareId: '7A1',
    });
    assert.deepEqual(session.getProfileList().map((p) => [p.token, p.name, p.video.source, p.video.encoder.encoding]), [
      ['profile_1_h264', 'Main stream', { token: 'vsc_0', name: 'Full view', bounds: { width: 1920, height: 1080, x: 0, y: 0 } },
        'H264'],
      ['profile_1_jpeg', 'Snapshot stream', { token: 'vsc_0', name: 'Full view', bounds: { width: 1920, height: 1080, x: 0, y: 0 } },
        'JPEG'],
    ]);
    // No stream is served: the session keeps empty stream addresses.
    assert.deepEqual(session.getCurrentProfile().stream, { udp: '', http: '', rtsp: '' });
    const relays = await session.services.device.getRelayOutputs();
    assert.deepEqual(relays.data.GetRelayOutputsResponse.RelayOutputs.$, { token: '1' });
  });

  it('reads the date and time', async () => {
    const result = await device.getSystemDateAndTime();
    const utc = result.data.GetSystemDateAndTimeResponse.SystemDateAndTime.UTCDateTime;
    const time = Date.UTC(utc.Date.Year, utc.Date.Month - 1, utc.Date.Day, utc.Time.Hour, utc.Time.Minute,
      utc.Time.Second);
    assert.ok(Math.abs(time - Date.now()) < 5000);
  });

  it('lists the services with their capabilities', async () => {
    const result = await device.getServices({ IncludeCapability: true });
    const services = result.data.GetServicesResponse.Service;
    assert.deepEqual(services.map((s) => s.Namespace).sort(), ['http://www.onvif.org/ver10/device/wsdl',
      'http://www.onvif.org/ver10/deviceIO/wsdl', 'http://www.onvif.org/ver10/media/wsdl']);
    const own = services.find((s) => s.Namespace === 'http://www.onvif.org/ver10/device/wsdl');
    assert.equal(own.XAddr, camera.url);
    assert.equal(own.Capabilities.Capabilities.Security.$.UsernameToken, 'true');
    const deviceIO = services.find((s) => s.Namespace === 'http://www.onvif.org/ver10/deviceIO/wsdl');
    // It keeps the namespace declaration among the attributes; the counts of
    // what the camera lacks have the schema's default, 0, and are left out.
    const { 'xmlns:tmd': declared, ...attributes } = deviceIO.Capabilities.Capabilities.$;
    assert.equal(declared, 'http://www.onvif.org/ver10/deviceIO/wsdl');
    assert.deepEqual(attributes, { RelayOutputs: '1', DigitalInputs: '1', DigitalInputOptions: 'true' });
  });

  it('reads the capabilities and the device information', async () => {
    const capabilities = await device.getCapabilities();
    const { Device, Extension } = capabilities.data.GetCapabilitiesResponse.Capabilities;
    assert.deepEqual(Device, { XAddr: camera.url, IO: { InputConnectors: '1', RelayOutputs: '1' } });
    assert.equal(Extension.DeviceIO.RelayOutputs, '1');
    const information = await device.getDeviceInformation();
    assert.deepEqual(information.data.GetDeviceInformationResponse, {
      Manufacturer: 'Zorv', Model: 'Zorv Q1 Demo Camera', FirmwareVersion: '1.0.0', SerialNumber: 'ACCC8E000001',
      HardwareId: '7A1',
    });
  });

  it('is refused the device information without credentials or with a wrong password', async () => {
    for (const credentials of [{}, { user: camera.username, pass: 'not-the-password' }]) {
      const other = new OnvifServiceDevice({ xaddr: camera.url, ...credentials });
      await assert.rejects(other.getDeviceInformation(), { message: '400 Bad Request - Sender not authorized' });
    }
  });

  // Through the client's own envelope and transport, for the calls it has
  // no method for: tds- and tt-prefixed elements.
  function command(client, name, body) {
    return onvifSoap.requestCommand(client.oxaddr, name, client._createRequestSoap(`<tds:${name}>${body}</tds:${name}>`));
  }

  it('reads the relays, gives one new settings and switches it, with credentials only', async () => {
    const relay = async () => (await device.getRelayOutputs()).data.GetRelayOutputsResponse.RelayOutputs;
    assert.deepEqual(await relay(),
      { $: { token: '1' }, Properties: { Mode: 'Bistable', DelayTime: 'PT5S', IdleState: 'open' } });
    await command(device, 'SetRelayOutputSettings', '<tds:RelayOutputToken>1</tds:RelayOutputToken><tds:Properties>' +
      '<tt:Mode>Monostable</tt:Mode><tt:DelayTime>PT1S</tt:DelayTime><tt:IdleState>closed</tt:IdleState></tds:Properties>');
    assert.deepEqual((await relay()).Properties, { Mode: 'Monostable', DelayTime: 'PT1S', IdleState: 'closed' });

    const anonymous = new OnvifServiceDevice({ xaddr: camera.url });
    const switchOn = (client) => command(client, 'SetRelayOutputState',
      '<tds:RelayOutputToken>1</tds:RelayOutputToken><tds:LogicalState>active</tds:LogicalState>');
    const refused = { message: '400 Bad Request - Sender not authorized' };
    await assert.rejects(anonymous.getRelayOutputs(), refused);
    await assert.rejects(switchOn(anonymous), refused);
    assert.deepEqual(await camera.relayChanges(), []);

    await switchOn(device);
    assert.deepEqual((await camera.relayChangesAfter(2)).map((c) => [c.port, c.active]), [[1, true], [1, false]]);
  });

  it('answers the pre-authentication calls without credentials and reports an unsupported one', async () => {
    const anonymous = new OnvifServiceDevice({ xaddr: camera.url });
    const url = await anonymous.getWsdlUrl();
    assert.equal(url.data.GetWsdlUrlResponse.WsdlUrl, 'http://www.onvif.org/ver10/device/wsdl/devicemgmt.wsdl');
    const own = await anonymous.getServiceCapabilities();
    assert.equal(own.data.GetServiceCapabilitiesResponse.Capabilities.Security.$.UsernameToken, 'true');
    await assert.rejects(device.getNTP(), { message: '500 Internal Server Error - Optional action not implemented' });
  });
});
