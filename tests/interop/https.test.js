// SPDX-License-Identifier: MIT
// HTTPS beside HTTP: each client that speaks it gets over TLS the answers
// it gets in the clear, with https:// addresses; TLS before 1.2 and a
// cipher suite outside the camera's list are refused in the handshake.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const net = require('node:net');
const os = require('node:os');
const { execFileSync, spawn } = require('node:child_process');
const path = require('node:path');
const tls = require('node:tls');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif', 'onvif-nvt', 'xml2js']);
const { Cam } = require('onvif');
const NvtCore = require('onvif-nvt/dist/modules/core');

const { startCamera } = require('../../examples/device-service/harness/camera');
const answers = require('./answers');
const zeep = require('./zeep');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function promised(object, method, ...args) {
  return new Promise((resolve, reject) => {
    object[method](...args, (error, result, xml) => (error ? reject(Object.assign(error, { xml })) : resolve(result)));
  });
}

// Resolves with the protocol and cipher of a handshake with @options, or
// rejects with its error.
function handshake(camera, options) {
  return new Promise((resolve, reject) => {
    const socket = tls.connect({ host: '127.0.0.1', port: camera.httpsPort, ca: camera.certificate, ...options }, () => {
      const result = { protocol: socket.getProtocol(), cipher: socket.getCipher().standardName };
      socket.end();
      resolve(result);
    });
    socket.on('error', reject);
  });
}

describe('the device service over HTTPS', () => {
  let camera;
  const agentCa = https.globalAgent.options.ca;
  before(async () => {
    camera = await startCamera();
    answers.record(camera.port, camera.httpsPort);
    // node-onvif and onvif-nvt send through Node's default agent: it trusts
    // the camera's certificate for this run.
    https.globalAgent.options.ca = camera.certificate;
  });
  after(async () => {
    https.globalAgent.options.ca = agentCa;
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  it('serves npm onvif\'s whole session, with https:// addresses', async () => {
    const cam = new Cam({ hostname: camera.hostname, port: camera.httpsPort, path: camera.path, autoconnect: false,
      timeout: 5000, username: camera.username, password: camera.password, useSecure: true,
      secureOpts: { ca: camera.certificate } });
    await promised(cam, 'connect');
    assert.equal(cam.uri.device.href, camera.httpsUrl);
    assert.equal(cam.uri.media.protocol, 'https:');
    assert.deepEqual(cam.profiles.map((p) => p.$.token), ['profile_1_h264', 'profile_1_jpeg']);
    const information = await promised(cam, 'getDeviceInformation');
    assert.equal(information.serialNumber, 'ACCC8E000001');
    const [lo] = await promised(cam, 'getNetworkInterfaces');
    assert.equal(lo.$.token, 'lo');
  });

  // node-onvif sends its SOAP requests with Node's HTTP module only: it
  // speaks no HTTPS.
  it('answers onvif-nvt and zeep the same as over HTTP', async () => {
    const nvt = new NvtCore();
    nvt.init(new URL(camera.httpsUrl), camera.username, camera.password);
    const clear = new NvtCore();
    clear.init(new URL(camera.url), camera.username, camera.password);
    assert.deepEqual((await nvt.getDeviceInformation()).data, (await clear.getDeviceInformation()).data);
    const services = (await nvt.getServices(false)).data.GetServicesResponse.Service;
    assert.ok(services.every((s) => s.XAddr.startsWith(`https://127.0.0.1:${camera.httpsPort}/`)),
      JSON.stringify(services.map((s) => s.XAddr)));
    const hostname = (await nvt.getHostname()).data.GetHostnameResponse.HostnameInformation;
    assert.equal(hostname.FromDHCP, 'false');
    const certificates = (await nvt.getCertificates()).data.GetCertificatesResponse.NvtCertificate;
    assert.equal(certificates.Certificate.Data, new crypto.X509Certificate(camera.certificate).raw.toString('base64'),
      'the certificate it is served with is the one of the set');

    if (zeep.available()) {
      const answer = await zeep.call(camera, { username: camera.username, password: camera.password },
        'GetDeviceInformation', {}, camera.httpsUrl, { REQUESTS_CA_BUNDLE: camera.certificateFile });
      assert.equal(answer.result.SerialNumber, 'ACCC8E000001');
    }
  });

  it('speaks TLS 1.2 and 1.3 with the suites of its list, and refuses the rest in the handshake', async () => {
    assert.deepEqual(await handshake(camera, { maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES128-GCM-SHA256' }),
      { protocol: 'TLSv1.2', cipher: 'TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256' });
    assert.equal((await handshake(camera, { minVersion: 'TLSv1.3' })).protocol, 'TLSv1.3');
    for (const options of [
      { maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES128-SHA' }, // CBC, outside the list
      { maxVersion: 'TLSv1.2', ciphers: 'AES128-GCM-SHA256' },      // no forward secrecy
      { minVersion: 'TLSv1.1', maxVersion: 'TLSv1.1', ciphers: 'ALL:@SECLEVEL=0' },
    ])
      await assert.rejects(handshake(camera, options), /handshake failure|protocol version|unsupported protocol|no ciphers/i,
        JSON.stringify(options));
    // The camera serves on.
    assert.equal((await handshake(camera, {})).protocol, 'TLSv1.3');
  });

  it('closes a connection that never begins its handshake after the idle time', async () => {
    const started = Date.now();
    const socket = net.connect(camera.httpsPort, '127.0.0.1');
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('still open after 6 s')), 6000);
      socket.on('close', () => { clearTimeout(timer); resolve(); });
      socket.on('error', () => {});
    });
    assert.ok(Date.now() - started >= 1500, 'not before the idle time');
  });
});

// A client address may hold one connection: a second one, while the first
// has a request in progress, is answered 503 and closed by the server before
// its handshake has begun. The TLS front holds that answer until the
// handshake is done or its wait runs out (5 s); holding it must not cost
// CPU time (a thread that loops takes a whole second of it per second).
describe('a refused HTTPS connection that never begins its handshake', () => {
  let camera;
  before(async () => { camera = await startCamera({ args: ['--client-connections', '1'] }); });
  after(async () => { assert.deepEqual(await camera.stop(), { code: 0, signal: null }); });

  it('is waited for without spending CPU time', async (t) => {
    const busy = await new Promise((resolve, reject) => {
      const socket = tls.connect({ host: '127.0.0.1', port: camera.httpsPort, ca: camera.certificate },
        () => { socket.write('POST /onvif/device_service HTTP/1.1\r\n'); resolve(socket); });
      socket.on('error', reject);
    });
    const silent = net.connect(camera.httpsPort, '127.0.0.1');
    silent.on('error', () => {});
    try {
      await sleep(500);
      const ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
      // The service's user and system time (stat fields 14 and 15), in seconds.
      const cpu = () => {
        const fields = fs.readFileSync(`/proc/${camera.daemon.pid}/stat`, 'utf8').split(') ')[1].split(' ');
        return (Number(fields[11]) + Number(fields[12])) / ticks;
      };
      const before = cpu();
      await sleep(3000);
      const spent = cpu() - before;
      t.diagnostic(`CPU time over 3 s: ${spent.toFixed(2)} s`);
      assert.ok(spent < 1.5, `${spent.toFixed(2)} s of CPU time in 3 s`);
    } finally {
      busy.destroy();
      silent.destroy();
    }
  });
});

describe('what HTTPS starts with', () => {
  let camera;
  let run;
  before(async () => {
    camera = await startCamera();
    run = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-https-'));
  });
  after(async () => {
    fs.rmSync(run, { recursive: true, force: true });
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  // Starts a second daemon on the camera with a root of its own, the
  // camera's certificate store and key changed by @change(root); resolves
  // with its exit status and what it wrote to stderr.
  function startWith(change) {
    const root = fs.mkdtempSync(path.join(run, 'root-'));
    fs.cpSync(path.join(camera.run, 'root', 'var', 'lib', 'certset'), path.join(root, 'var', 'lib', 'certset'),
      { recursive: true });
    fs.cpSync(path.join(camera.run, 'root', 'etc', 'rix-device-service'), path.join(root, 'etc', 'rix-device-service'),
      { recursive: true });
    change(root);
    const users = path.join(root, 'users.conf');
    fs.writeFileSync(users, '[Administrator]\nadmin=secret\n', { mode: 0o600 });
    return new Promise((resolve) => {
      const daemon = spawn(process.env.RIX_DEVICE_SERVICE, ['--config', users, '--root', root, '--https-port', '0'],
        { env: camera.env, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      daemon.stderr.on('data', (data) => { stderr += data; });
      daemon.on('exit', (code) => resolve({ code, stderr }));
    });
  }
  const etc = (root, file) => path.join(root, 'etc', 'rix-device-service', file);

  const refusals = {
    'a cipher suite that OpenSSL does not know': [(root) => fs.writeFileSync(etc(root, 'https.conf'),
      '[TLS]\nCiphers=TLS_AES_128_GCM_SHA256;ECDHE-ECDSA-AES128-gcm-sha256;\n'), /https\.conf names a cipher suite/],
    'an empty cipher list': [(root) => fs.writeFileSync(etc(root, 'https.conf'), '[TLS]\nCiphers=\n'),
      /https\.conf names a cipher suite/],
    'a key that others may read': [(root) => fs.chmodSync(etc(root, 'https.key'), 0o640), /https\.key must be a file/],
    'a missing key': [(root) => fs.rmSync(etc(root, 'https.key')), /https\.key must be a file/],
    'a set without a certificate': [(root) => fs.writeFileSync(path.join(root, 'var', 'lib', 'certset', 'sets', 'https.set'),
      '[CertificateSet]\nCACertificates=root-ca;\n'), /certificate set "https" has no certificate/],
  };
  it('speaks only the suites that its https.conf names', async () => {
    const root = fs.mkdtempSync(path.join(run, 'listed-'));
    fs.cpSync(path.join(camera.run, 'root'), root, { recursive: true });
    fs.writeFileSync(etc(root, 'https.conf'), '[TLS]\nCiphers=ECDHE-ECDSA-AES256-GCM-SHA384;\n');
    const users = path.join(root, 'users.conf');
    fs.writeFileSync(users, '[Administrator]\nadmin=secret\n', { mode: 0o600 });
    const daemon = spawn(process.env.RIX_DEVICE_SERVICE, ['--config', users, '--root', root, '--https-port', '0'],
      { env: camera.env, stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const port = await new Promise((resolve, reject) => {
        let out = '';
        daemon.stdout.on('data', (data) => {
          out += data;
          const found = /^https https:\/\/127\.0\.0\.1:(\d+)\//m.exec(out);
          if (found)
            resolve(Number(found[1]));
        });
        daemon.on('exit', (code) => reject(new Error(`ended with ${code}`)));
      });
      const listed = { httpsPort: port, certificate: camera.certificate };
      assert.equal((await handshake(listed, { maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES256-GCM-SHA384' })).cipher,
        'TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384');
      await assert.rejects(handshake(listed, { maxVersion: 'TLSv1.2', ciphers: 'ECDHE-ECDSA-AES128-GCM-SHA256' }));
      await assert.rejects(handshake(listed, { minVersion: 'TLSv1.3' }), 'no TLS 1.3 suite is listed');
      assert.equal((await handshake(listed, {})).protocol, 'TLSv1.2', 'a client that offers 1.3 too gets 1.2');
    } finally {
      daemon.kill('SIGTERM');
      await new Promise((resolve) => (daemon.exitCode !== null ? resolve() : daemon.once('exit', resolve)));
    }
  });

  for (const [name, [change, message]] of Object.entries(refusals)) {
    it(`refuses to start with ${name}`, async () => {
      const { code, stderr } = await startWith(change);
      assert.equal(code, 1, stderr);
      assert.match(stderr, message);
    });
  }
});
