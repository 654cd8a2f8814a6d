// The npm client "node-onvif", of another code base than "onvif", drives
// rix-device-service through its device service class.
'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const OnvifServiceDevice = require('node-onvif/lib/modules/service-device');

const { startCamera } = require('../../examples/device-service/camera');

describe('the node-onvif client', () => {
  let camera;
  let device;
  before(async () => {
    camera = await startCamera();
    device = new OnvifServiceDevice({ xaddr: camera.url, user: camera.username, pass: camera.password });
  });
  after(async () => {
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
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
    assert.deepEqual(services.map((s) => s.Namespace).sort(),
      ['http://www.onvif.org/ver10/device/wsdl', 'http://www.onvif.org/ver10/deviceIO/wsdl']);
    const own = services.find((s) => s.Namespace === 'http://www.onvif.org/ver10/device/wsdl');
    assert.equal(own.XAddr, camera.url);
    assert.equal(own.Capabilities.Capabilities.Security.$.UsernameToken, 'true');
  });

  it('reads the capabilities and the device information', async () => {
    const capabilities = await device.getCapabilities();
    assert.equal(capabilities.data.GetCapabilitiesResponse.Capabilities.Device.XAddr, camera.url);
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

  it('reports an unknown operation with the fault reason', async () => {
    await assert.rejects(device.getScopes(), { message: '500 Internal Server Error - Optional action not implemented' });
  });
});
