// SPDX-License-Identifier: MIT
// The npm client "onvif-nvt", a third code base, drives rix-device-service:
// its session set-up, which reads the media profiles, then the device
// information and the relays.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif-nvt']);
const OnvifManager = require('onvif-nvt');

const { startCamera } = require('../../examples/device-service/harness/camera');
const answers = require('./answers');

describe('the onvif-nvt client', () => {
  let camera;
  before(async () => {
    camera = await startCamera();
    answers.record(camera.port);
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  it('connects, then reads the device information and the relays', async () => {
    // The client reports each call it could do without on the console and
    // carries on: here the stream and snapshot addresses, which no profile has.
    const reported = [];
    const consoleError = console.error;
    console.error = (error) => reported.push(error instanceof Error ? error.message : JSON.stringify(error));
    let device;
    try {
      device = await OnvifManager.connect(camera.hostname, camera.port, camera.username, camera.password,
        camera.path);
    } finally {
      console.error = consoleError;
    }
    assert.ok(reported.length > 0 && reported.every((message) => /Optional action not implemented/.test(message)),
      reported.join('\n'));

    assert.deepEqual(device.getInformation(), {
      Manufacturer: 'Zorv', Model: 'Zorv Q1 Demo Camera', FirmwareVersion: '1.0.0', SerialNumber: 'ACCC8E000001',
      HardwareId: '7A1', Hardware: 'Zorv%20Q1%20Demo%20Camera', Name: 'Zorv%20Zorv%20Q1%20Demo%20Camera', Ptz: false,
    });
    assert.deepEqual(device.getProfiles().map((p) => [p.$.token, p.Name]),
      [['profile_1_h264', 'Main stream'], ['profile_1_jpeg', 'Snapshot stream']]);
    assert.equal(device.media.serviceAddress.pathname, '/onvif/services');
    assert.ok(device.deviceio, 'the device-IO service is listed');

    const relays = await device.core.getRelayOutputs();
    assert.deepEqual(relays.data.GetRelayOutputsResponse.RelayOutputs,
      { $: { token: '1' }, Properties: { Mode: 'Bistable', DelayTime: 'PT5S', IdleState: 'open' } });
  });

  it('is refused the device information with a wrong password', async () => {
    const core = require('onvif-nvt/dist/modules/core');
    const intruder = new core();
    intruder.init(new URL(camera.url), camera.username, 'guessed');
    await assert.rejects(intruder.getDeviceInformation(), (error) => /Sender not authorized/.test(JSON.stringify(error)
      + error.message));
  });
});
