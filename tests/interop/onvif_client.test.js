// SPDX-License-Identifier: MIT
// The npm client "onvif" drives rix-device-service: its own calls, its
// request transport for the other operations, with and without
// credentials, and what it reports for each kind of fault.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif', 'xml2js']);
const { Cam } = require('onvif');
const answers = require('./answers');

const { startCamera } = require('../../examples/device-service/harness/camera');
const MEDIA = 'http://www.onvif.org/ver10/media/wsdl';
const {
  DEVICE_IO, request, GET_RELAYS, relaySettings, relayState, relays, inputs,
} = require('../../examples/device-service/harness/onvif-requests');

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

const NOT_AUTHORIZED = 'ONVIF SOAP Fault: Sender not authorized' +
  'The action requested requires authorization and the sender is not authorized';

describe('the onvif client', () => {
  let camera;
  let cam;
  before(async () => {
    camera = await startCamera();
    answers.record(camera.port);
    cam = newCam(camera, { username: camera.username, password: camera.password });
  });
  after(async () => {
    answers.assertValid();
    const status = await camera.stop();
    assert.deepEqual(status, { code: 0, signal: null });
    assert.deepEqual(camera.registryLeft, []);
  });

  it('connects: date and time, the services, then the media profiles and video sources', async () => {
    await promised(cam, 'connect');
    assert.equal(cam.uri.device.port, String(camera.port));
    assert.equal(cam.uri.device.pathname, '/onvif/device_service');
    assert.ok(cam.uri.deviceIO, 'the device-IO service is listed');
    assert.equal(cam.uri.media.pathname, '/onvif/services');
    assert.deepEqual(cam.profiles.map((p) => [p.$.token, p.name, p.videoEncoderConfiguration.encoding]),
      [['profile_1_h264', 'Main stream', 'H264'], ['profile_1_jpeg', 'Snapshot stream', 'JPEG']]);
    assert.deepEqual(cam.activeSources, [{
      sourceToken: 0, profileToken: 'profile_1_h264', videoSourceConfigurationToken: 'vsc_0', encoding: 'H264',
      width: 1920, height: 1080, fps: 25, bitrate: 4096,
    }]);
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
    const deviceIO = withCapabilities.find((s) => s.namespace === DEVICE_IO);
    // The counts of what the camera lacks have the schema's default, 0, and
    // are left out.
    assert.deepEqual(deviceIO.capabilities.capabilities.$, { RelayOutputs: 1, DigitalInputs: 1, DigitalInputOptions: true });
    const media = withCapabilities.find((s) => s.namespace === MEDIA);
    assert.equal(media.XAddr, `http://127.0.0.1:${camera.port}/onvif/services`);
    assert.deepEqual(media.capabilities.capabilities.profileCapabilities.$, { MaximumNumberOfProfiles: 8 });
    const without = await promised(newCam(camera), 'getServices', false);
    assert.equal(without.length, 3);
    assert.ok(without.every((s) => s.capabilities === undefined));
  });

  it('reads the capabilities without credentials, the I/O counted on the camera', async () => {
    const capabilities = await promised(newCam(camera), 'getCapabilities');
    assert.equal(capabilities.device.XAddr, camera.url);
    assert.deepEqual(capabilities.extension.deviceIO, {
      XAddr: camera.url, videoSources: 0, videoOutputs: 0, audioSources: 0, audioOutputs: 0, relayOutputs: 1,
    });
    // GetCapabilities and the device-IO service's listed capabilities count
    // anew on each call.
    const counts = async () => {
      const { device, extension } = await promised(newCam(camera), 'getCapabilities');
      const services = await promised(newCam(camera), 'getServices', true);
      const deviceIO = services.find((s) => s.namespace === DEVICE_IO).capabilities.capabilities.$;
      return [device.IO.inputConnectors, device.IO.relayOutputs, extension.deviceIO.relayOutputs,
        deviceIO.DigitalInputs ?? 0, deviceIO.RelayOutputs ?? 0];
    };
    const scenarios = [
      ['as the ports are', camera.originalScenario, [1, 1, 1, 1, 1]],
      ['as the I/O control service reports them', `${camera.originalScenario}\n[io-control]\ninputs=3\noutputs=2\n`,
        [3, 2, 2, 3, 2]],
      ['with no I/O control service', camera.originalScenario.replace('absent=\n', 'absent=com.zorv.IOControl.State;\n'),
        [0, 0, 0, 0, 0]],
    ];
    try {
      for (const [name, scenario, expected] of scenarios) {
        await camera.setScenario(scenario);
        assert.deepEqual(await counts(), expected, name);
      }
    } finally {
      await camera.setScenario(camera.originalScenario);
    }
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
      ['<GetCapabilities xmlns="http://www.onvif.org/ver10/device/wsdl"><Category>PTZ</Category></GetCapabilities>',
        'The service is not supportedThe requested WSDL service category is not supported by the NVT'],
      // A validation error of the engine.
      ['<GetServices xmlns="http://www.onvif.org/ver10/device/wsdl"><IncludeCapability>maybe</IncludeCapability></GetServices>',
        'Argument value invalidValidation constraint violation: data type mismatch in element IncludeCapability'],
    ];
    for (const [body, text] of cases)
      await assert.rejects(request(cam, body), { message: `ONVIF SOAP Fault: ${text}` }, body);
  });

  it('takes the road of a typical request: new relay settings, read back, the relay switched', async () => {
    await camera.setScenario(camera.originalScenario);
    const [before] = await relays(cam);
    assert.equal(before.$.token, '1');
    assert.deepEqual(before.properties[0], { mode: ['Bistable'], delayTime: ['PT5S'], idleState: ['open'] });

    await request(cam, relaySettings('1', 'Monostable', 'PT1S', 'closed'));
    const [after] = await relays(cam);
    assert.deepEqual(after.properties[0], { mode: ['Monostable'], delayTime: ['PT1S'], idleState: ['closed'] });
    assert.deepEqual(await camera.relayChanges(), [], 'an inactive relay stays inactive under its new settings');

    await request(cam, relayState('1', 'active'));
    const [rise, fall] = await camera.relayChangesAfter(2);
    assert.deepEqual([rise, fall].map((c) => [c.port, c.active]), [[1, true], [1, false]]);
    const held = fall.time - rise.time;
    assert.ok(held >= 990000 && held < 4500000, `held active ${held} µs: the new delay of 1 s, not the old one of 5 s`);

    // A bistable relay stays active past its delay time, until it is switched back.
    await request(cam, relaySettings('1', 'Bistable', 'PT1S', 'open'));
    await request(cam, relayState('1', 'active'));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual((await camera.relayChanges()).slice(2).map((c) => c.active), [true]);
    await request(cam, relayState('1', 'inactive'));
    assert.deepEqual((await camera.relayChanges()).slice(2).map((c) => c.active), [true, false]);
  });

  it('refuses the relay calls without valid credentials, the relay left as it was', async () => {
    await camera.setScenario(camera.originalScenario);
    const calls = [GET_RELAYS, relaySettings('1', 'Monostable', 'PT2S', 'closed'), relayState('1', 'active')];
    for (const client of [newCam(camera), newCam(camera, { username: camera.username, password: 'guessed' })]) {
      for (const body of calls)
        await assert.rejects(request(client, body), { message: NOT_AUTHORIZED }, body);
    }
    assert.deepEqual(await camera.relayChanges(), []);
    const [relay] = await relays(cam);
    assert.deepEqual(relay.properties[0], { mode: ['Bistable'], delayTime: ['PT5S'], idleState: ['open'] });
  });

  it('refuses relay calls for what is no relay and delay times out of range', async () => {
    const unknownRelay = 'ONVIF SOAP Fault: Unknown relay tokenThe token reference is unknown';
    const cases = [
      [relaySettings('7', 'Bistable', 'PT1S', 'open'), unknownRelay],
      [relaySettings('0', 'Bistable', 'PT1S', 'open'), unknownRelay], // port 0 is an input
      [relayState('7', 'active'), unknownRelay],
      [relayState('0', 'active'), unknownRelay],
      [relaySettings('1', 'Monostable', 'PT0S', 'open'), 'ONVIF SOAP Fault: Invalid dataMonostable delay time not valid'],
      [relaySettings('1', 'Bistable', 'PT10001S', 'open'), 'ONVIF SOAP Fault: Invalid dataMonostable delay time not valid'],
    ];
    for (const [body, message] of cases)
      await assert.rejects(request(cam, body), { message }, body);
  });

  it('lists the digital inputs', async () => {
    assert.deepEqual((await inputs(cam)).map((i) => i.$), [{ token: '0', IdleState: 'open' }]);
  });

  it('reads the idle states that an input offers and gives it one of them', async () => {
    const options = async (token, client = cam) => (await request(client,
      `<GetDigitalInputConfigurationOptions xmlns="${DEVICE_IO}">${token ? `<Token>${token}</Token>` : ''}` +
      '</GetDigitalInputConfigurationOptions>'))[0].getDigitalInputConfigurationOptionsResponse[0]
      .digitalInputOptions[0].idleState;
    const configure = (...inputs) => request(cam, `<SetDigitalInputConfigurations xmlns="${DEVICE_IO}">` +
      inputs.map(([token, state]) => `<DigitalInputs token="${token}" IdleState="${state}"/>`).join('') +
      '</SetDigitalInputConfigurations>');
    const idleStates = async () => (await inputs(cam)).map((i) => i.$.IdleState);

    assert.deepEqual(await options(), ['open', 'closed']);
    assert.deepEqual(await options('0'), ['open', 'closed']);
    await assert.rejects(options('0', newCam(camera)), { message: NOT_AUTHORIZED });
    await assert.rejects(options('1'), { message: 'ONVIF SOAP Fault: Argument value invalidThe digital input 1 does not exist' });

    await configure(['0', 'closed']);
    assert.deepEqual(await idleStates(), ['closed']);
    // A request with an entry that cannot be taken changes nothing.
    await assert.rejects(configure(['0', 'open'], ['1', 'open']),
      { message: 'ONVIF SOAP Fault: Argument value invalidThe digital input 1 does not exist' });
    assert.deepEqual(await idleStates(), ['closed']);
    await configure(['0', 'open']);
    assert.deepEqual(await idleStates(), ['open']);

    // A read-only input offers one state, as its port entry's fourth boolean says.
    const readOnly = (fourth) => camera.originalScenario.replace('[ioport 0]\n',
      `[ioport 0]\nflag.ioport=true\nflag.readonly=true\nbooleans=false;false;false;${fourth}\n`);
    try {
      for (const [fourth, offered, other] of [['true', 'closed', 'open'], ['false', 'open', 'closed']]) {
        await camera.setScenario(readOnly(fourth));
        assert.deepEqual(await options('0'), [offered]);
        await assert.rejects(configure(['0', other]),
          { message: 'ONVIF SOAP Fault: Argument value invalidThe digital input 0 does not offer that idle state' });
        await configure(['0', offered]);
        assert.deepEqual(await idleStates(), [offered]);
      }
    } finally {
      await camera.setScenario(camera.originalScenario);
    }
  });

  it('reads the media profiles and video sources from the camera\'s media configuration', async () => {
    const profile = async (token) => (await request(cam, `<GetProfile xmlns="${MEDIA}"><ProfileToken>${token}` +
      '</ProfileToken></GetProfile>'))[0].getProfileResponse[0].profile[0];
    const snapshot = await profile('profile_1_jpeg');
    assert.deepEqual([snapshot.$, snapshot.name], [{ token: 'profile_1_jpeg', fixed: 'true' }, ['Snapshot stream']]);
    const [source] = snapshot.videoSourceConfiguration;
    assert.deepEqual([source.$.token, source.name, source.useCount, source.sourceToken, source.bounds[0].$],
      ['vsc_0', ['Full view'], ['2'], ['0'], { x: '0', y: '0', width: '1920', height: '1080' }]);
    const [encoder] = snapshot.videoEncoderConfiguration;
    assert.deepEqual([encoder.$.token, encoder.encoding, encoder.useCount, encoder.resolution[0]],
      ['jpeg_0', ['JPEG'], ['1'], { width: ['1280'], height: ['720'] }]);
    await assert.rejects(profile('profile_9'),
      { message: 'ONVIF SOAP Fault: Profile token does not existThe requested profile token ProfileToken does not exist' });
    await assert.rejects(promised(newCam(camera), 'getProfiles'), { message: NOT_AUTHORIZED });

    const sources = [].concat(await promised(cam, 'getVideoSources'));
    assert.deepEqual(sources.map((v) => [v.$, v.framerate, v.resolution]),
      [[{ token: 0 }, 25, { width: 1920, height: 1080 }]]);

    // Each request reads the configuration as it is now: a profile taken
    // away is gone from the list and the use counts; the profile limit is
    // the camera's.
    const original = fs.readFileSync(camera.mediaConfiguration, 'utf8');
    const maximum = async () => (await promised(newCam(camera), 'getServices', true))
      .find((s) => s.namespace === MEDIA).capabilities.capabilities.profileCapabilities.$.MaximumNumberOfProfiles;
    try {
      fs.writeFileSync(camera.mediaConfiguration, original.replace(/\[WS\.ONVIF\.Media\.Profile\.1\][^[]*/, ''));
      const profiles = await promised(cam, 'getProfiles');
      assert.deepEqual(profiles.map((p) => [p.$.token, p.videoSourceConfiguration.useCount]), [['profile_1_h264', 1]]);
      assert.equal(await maximum(), 8);
      fs.rmSync(camera.mediaConfiguration);
      await assert.rejects(promised(cam, 'getProfiles'), { message: /^ONVIF SOAP Fault: Action failedThe media configuration cannot be read: / });
      await assert.rejects(promised(cam, 'getVideoSources'), { message: /^ONVIF SOAP Fault: Action failedThe media configuration cannot be read: / });
    } finally {
      fs.writeFileSync(camera.mediaConfiguration, original);
    }
    assert.equal(await maximum(), 8);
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
