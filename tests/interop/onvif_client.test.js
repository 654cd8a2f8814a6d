// The npm client "onvif" drives rix-device-service: its own calls, its
// request transport for the other operations, with and without
// credentials, and what it reports for each kind of fault.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const { Cam } = require('onvif');

const { startCamera } = require('../../examples/device-service/camera');

function promised(object, method, ...args) {
  return new Promise((resolve, reject) => {
    object[method](...args, (error, result, xml) => (error ? reject(Object.assign(error, { xml })) : resolve(result)));
  });
}

function newCam(camera, credentials) {
  return new Cam({
    hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false, timeout: 5000,
    ...(credentials || {}),
  });
}

// A request through the client's own transport, for operations it has no
// call of its own for.
function request(cam, body) {
  return new Promise((resolve, reject) => {
    cam._request({ body: cam._envelopeHeader() + body + cam._envelopeFooter() }, (error, data, xml) =>
      (error ? reject(Object.assign(error, { xml })) : resolve(data)));
  });
}

const NOT_AUTHORIZED = 'ONVIF SOAP Fault: Sender not authorized' +
  'The action requested requires authorization and the sender is not authorized';

describe('the onvif client', () => {
  let camera;
  let cam;
  before(async () => {
    camera = await startCamera();
    cam = newCam(camera, { username: camera.username, password: camera.password });
  });
  after(async () => {
    const status = await camera.stop();
    assert.deepEqual(status, { code: 0, signal: null });
    assert.deepEqual(camera.registryLeft, []);
  });

  it('connects: date and time, then the services', async () => {
    await promised(cam, 'connect');
    assert.equal(cam.uri.device.port, String(camera.port));
    assert.equal(cam.uri.device.pathname, '/onvif/device_service');
    assert.ok(cam.uri.deviceIO, 'the device-IO service is listed');
  });

  it('reads the date and time without credentials', async () => {
    const anonymous = newCam(camera);
    const time = await promised(anonymous, 'getSystemDateAndTime');
    assert.ok(Math.abs(time.getTime() - Date.now()) < 5000, `${time} is now`);
  });

  it('lists the services with and without their capabilities', async () => {
    const withCapabilities = await promised(newCam(camera), 'getServices', true);
    const device = withCapabilities.find((s) => s.namespace === 'http://www.onvif.org/ver10/device/wsdl');
    assert.equal(device.XAddr, camera.url);
    assert.deepEqual(device.version, { major: 2, minor: 60 });
    assert.deepEqual(device.capabilities.capabilities.security.$, { UsernameToken: true, HttpDigest: false });
    const without = await promised(newCam(camera), 'getServices', false);
    assert.equal(without.length, 2);
    assert.ok(without.every((s) => s.capabilities === undefined));
  });

  it('reads the capabilities without credentials', async () => {
    const capabilities = await promised(newCam(camera), 'getCapabilities');
    assert.equal(capabilities.device.XAddr, camera.url);
  });

  it('reads the device information with credentials, from the device parameters', async () => {
    const information = await promised(cam, 'getDeviceInformation');
    assert.deepEqual(information, {
      manufacturer: 'Zorv', model: 'Zorv Q1 Demo Camera', firmwareVersion: '1.0.0',
      serialNumber: 'ACCC8E000001', hardwareId: '7A1',
    });
  });

  it('is refused the device information without credentials or with a wrong password', async () => {
    await assert.rejects(promised(newCam(camera), 'getDeviceInformation'), { message: NOT_AUTHORIZED });
    const wrong = newCam(camera, { username: camera.username, password: `${camera.password}x` });
    await assert.rejects(promised(wrong, 'getDeviceInformation'), { message: NOT_AUTHORIZED });
    const nobody = newCam(camera, { username: 'nobody', password: camera.password });
    await assert.rejects(promised(nobody, 'getDeviceInformation'), { message: NOT_AUTHORIZED });
  });

  it('reports each kind of fault as "ONVIF SOAP Fault: " reason and detail', async () => {
    const cases = [
      // An unknown operation: the engine's error, mapped.
      ['<tds:GetZoomLevel xmlns:tds="http://www.onvif.org/ver10/device/wsdl"/>',
        'Optional action not implementedThe requested action is optional and is not implemented'],
      // A device management fault with its second-level subcode.
      ['<GetCapabilities xmlns="http://www.onvif.org/ver10/device/wsdl"><Category>Media</Category></GetCapabilities>',
        'The service is not supportedThe requested WSDL service category is not supported by the NVT'],
      // A validation error of the engine.
      ['<GetServices xmlns="http://www.onvif.org/ver10/device/wsdl"><IncludeCapability>maybe</IncludeCapability></GetServices>',
        'Argument value invalidValidation constraint violation: data type mismatch in element IncludeCapability'],
    ];
    for (const [body, text] of cases)
      await assert.rejects(request(cam, body), { message: `ONVIF SOAP Fault: ${text}` }, body);
  });

  it('takes the road of a typical request: relay settings, read back, the relay switched', async () => {
    const relays = async () => (await request(cam, '<GetRelayOutputs xmlns="http://www.onvif.org/ver10/device/wsdl"/>'))[0]
      .getRelayOutputsResponse[0].relayOutputs;
    const [before] = await relays();
    assert.equal(before.$.token, '1');
    await request(cam, '<SetRelayOutputSettings xmlns="http://www.onvif.org/ver10/device/wsdl">' +
      '<RelayOutputToken>1</RelayOutputToken><Properties>' +
      '<Mode xmlns="http://www.onvif.org/ver10/schema">Monostable</Mode>' +
      '<DelayTime xmlns="http://www.onvif.org/ver10/schema">PT3S</DelayTime>' +
      '<IdleState xmlns="http://www.onvif.org/ver10/schema">open</IdleState></Properties></SetRelayOutputSettings>');
    const [after] = await relays();
    assert.deepEqual(after.properties[0], { mode: ['Monostable'], delayTime: ['PT3S'], idleState: ['open'] });
    await request(cam, '<SetRelayOutputState xmlns="http://www.onvif.org/ver10/device/wsdl">' +
      '<RelayOutputToken>1</RelayOutputToken><LogicalState>active</LogicalState></SetRelayOutputState>');
    await assert.rejects(request(cam, '<SetRelayOutputSettings xmlns="http://www.onvif.org/ver10/device/wsdl">' +
      '<RelayOutputToken>1</RelayOutputToken><Properties><Mode xmlns="http://www.onvif.org/ver10/schema">Monostable</Mode>' +
      '<DelayTime xmlns="http://www.onvif.org/ver10/schema">PT0S</DelayTime>' +
      '<IdleState xmlns="http://www.onvif.org/ver10/schema">open</IdleState></Properties></SetRelayOutputSettings>'),
    { message: 'ONVIF SOAP Fault: Invalid dataMonostable delay time not valid' });
    const inputs = (await request(cam, '<GetDigitalInputs xmlns="http://www.onvif.org/ver10/deviceIO/wsdl"/>'))[0]
      .getDigitalInputsResponse[0].digitalInputs;
    assert.deepEqual(inputs.map((i) => i.$), [{ token: '0', IdleState: 'open' }]);
  });

  it('reports a failed operation with the detail that the handler gave', async () => {
    await camera.setScenario(camera.originalScenario.replace(/^root\.Properties\.System\.HardwareID=.*\n/m, ''));
    try {
      await assert.rejects(promised(cam, 'getDeviceInformation'), {
        message: 'ONVIF SOAP Fault: Action failedThe device parameter root.Properties.System.HardwareID cannot be read',
      });
    } finally {
      await camera.setScenario(camera.originalScenario);
    }
  });
});
