// SPDX-License-Identifier: MIT
// The camera's certificates: its HTTPS server's certificate set read by
// onvif-nvt and python3-zeep, certificates loaded into it by zeep, and what
// the camera refuses to load.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif-nvt', 'xml2js']);
const zeep = require('./zeep');
if (!zeep.available()) {
  console.log('SKIP: python3-zeep is missing for the schema checker\'s Python (Debian: python3-zeep)');
  process.exit(77);
}
const NvtCore = require('onvif-nvt/dist/modules/core');

const { startCamera, source } = require('../../examples/device-service/harness/camera');
const answers = require('./answers');

const testdata = path.join(source, 'platform', 'certset', 'testdata');
const der = (file) => new crypto.X509Certificate(fs.readFileSync(file)).raw.toString('base64');

describe('the camera\'s certificates', () => {
  let camera;
  let nvt;
  const admin = () => ({ username: camera.username, password: camera.password });
  const viewer = { username: 'viewer', password: 'viewer-secret' };
  const operator = { username: 'op', password: 'op-secret' };
  const stored = (id) => fs.existsSync(path.join(camera.run, 'root', 'var', 'lib', 'certset', 'certificates', `${id}.pem`));
  before(async () => {
    camera = await startCamera({ users: { Operator: { [operator.username]: operator.password },
      User: { [viewer.username]: viewer.password } } });
    answers.record(camera.port);
    nvt = new NvtCore();
    nvt.init(new URL(camera.url), camera.username, camera.password);
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  // zeep hands the one list of an answer back as the answer.
  const listed = (output) => [].concat(output.result || []).map((c) => [c.CertificateID, c.Certificate.Data.base64]);

  it('reads the HTTPS server\'s certificate and its CA as DER, for onvif-nvt and zeep', async () => {
    const own = (await nvt.getCertificates()).data.GetCertificatesResponse.NvtCertificate;
    assert.deepEqual([own.CertificateID, own.Certificate.Data], ['https-server', der(camera.certificateFile)]);
    const authorities = (await nvt.getCACertificates()).data.GetCACertificatesResponse.CACertificate;
    assert.deepEqual([authorities.CertificateID, authorities.Certificate.Data],
      ['root-ca', der(path.join(testdata, 'root-ca.pem'))]);
    assert.deepEqual(listed(await zeep.call(camera, operator, 'GetCertificates')),
      [['https-server', der(camera.certificateFile)]], 'an operator may read them');
  });

  it('loads certificates and CA certificates that zeep sends, each into its own list', async () => {
    const certificate = (id, file) => ({ CertificateID: id, Certificate: { Data: { base64: der(path.join(testdata, file)) } } });
    const loaded = await zeep.call(camera, admin(), 'LoadCertificates',
      { NVTCertificate: [certificate('server-2', 'server.pem')] });
    assert.equal(loaded.fault, undefined, JSON.stringify(loaded.fault));
    const loadedCa = await zeep.call(camera, admin(), 'LoadCACertificates',
      { CACertificate: [certificate('device-ca', 'device.pem'), certificate('extra.ca', 'device.pem')] });
    assert.equal(loadedCa.fault, undefined, JSON.stringify(loadedCa.fault));
    assert.deepEqual(listed(await zeep.call(camera, admin(), 'GetCertificates')).map(([id]) => id),
      ['https-server', 'server-2']);
    assert.deepEqual(listed(await zeep.call(camera, admin(), 'GetCACertificates')),
      [['root-ca', der(path.join(testdata, 'root-ca.pem'))], ['device-ca', der(path.join(testdata, 'device.pem'))],
        ['extra.ca', der(path.join(testdata, 'device.pem'))]]);
  });

  it('refuses what does not parse, a bad or taken ID, the wrong kind and a user below the class', async () => {
    const raw = (id, bytes) => ({ CertificateID: id, Certificate: { Data: { base64: Buffer.from(bytes).toString('base64') } } });
    const pem = (id, file) => raw(id, new crypto.X509Certificate(fs.readFileSync(path.join(testdata, file))).raw);
    const truncated = new crypto.X509Certificate(fs.readFileSync(path.join(testdata, 'server.pem'))).raw.subarray(0, 200);
    const cases = [
      [admin(), 'LoadCertificates', { NVTCertificate: [raw('junk', 'not a certificate')] }, ['InvalidArgVal', 'CertificateFormat']],
      [admin(), 'LoadCertificates', { NVTCertificate: [raw('cut', truncated)] }, ['InvalidArgVal', 'CertificateFormat']],
      [admin(), 'LoadCertificates', { NVTCertificate: [pem('../escape', 'server.pem')] }, ['InvalidArgVal', 'CertificateID']],
      [admin(), 'LoadCertificates', { NVTCertificate: [pem('https-server', 'server.pem')] }, ['InvalidArgVal', 'CertificateID']],
      [admin(), 'LoadCertificates', { NVTCertificate: [pem('twice', 'server.pem'), pem('twice', 'server.pem')] },
        ['InvalidArgVal', 'CertificateID']],
      [admin(), 'LoadCACertificates', { CACertificate: [pem('.hidden', 'root-ca.pem')] }, ['InvalidArgVal', 'CACertificateID']],
      [admin(), 'LoadCertificates', { NVTCertificate: [pem('good', 'server.pem'), pem('a-ca', 'root-ca.pem')] },
        ['InvalidArgVal', 'InvalidCertificate']],
      [admin(), 'LoadCACertificates', { CACertificate: [pem('not-a-ca', 'client.pem')] }, ['InvalidArgVal', 'InvalidCertificate']],
      [operator, 'LoadCertificates', { NVTCertificate: [pem('by-operator', 'server.pem')] }, ['NotAuthorized']],
      [viewer, 'GetCertificates', {}, ['NotAuthorized']],
      [viewer, 'GetCACertificates', {}, ['NotAuthorized']],
    ];
    for (const [user, operation, args, codes] of cases) {
      const { fault } = await zeep.call(camera, user, operation, args);
      assert.ok(fault, `${operation} ${JSON.stringify(args).slice(0, 80)} was taken`);
      assert.deepEqual(fault.codes, codes, `${operation} by ${user.username}: ${fault.message}`);
    }
    for (const id of ['junk', 'cut', 'twice', 'good', 'a-ca', 'not-a-ca', 'by-operator'])
      assert.ok(!stored(id), `${id} is not stored`);
    assert.ok(!fs.existsSync(path.join(camera.run, 'root', 'var', 'lib', 'certset', 'escape.pem')));
    assert.deepEqual(listed(await zeep.call(camera, admin(), 'GetCertificates')).map(([id]) => id),
      ['https-server', 'server-2']);
  });
});
