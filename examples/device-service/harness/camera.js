// SPDX-License-Identifier: MIT
// The simulated camera with rix-device-service on it, as the interop tests
// and the demo's client session run it: a private dbus-daemon, the
// simulator serving a scenario on it, and the daemon on a free loopback
// port, and HTTPS on another, under a RIXUTIL_ROOT of its own (with the
// camera's media configuration, media.conf beside this file, and its
// certificate store, with an HTTPS certificate and key made for the run),
// for one user whose password is made up for the run. stop() ends everything it started and reports how the
// daemon ended.
'use strict';

const { execFile, execFileSync, spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const source = path.resolve(__dirname, '..', '..', '..');

function required(name) {
  const value = process.env[name];
  if (!value)
    throw new Error(`${name} is not set: run this through meson test, tools/check or tools/demo`);
  return value;
}

// Resolves with the first line of @stream that @match accepts.
function waitForLine(child, stream, match, what, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: stream });
    const timer = setTimeout(() => {
      lines.close();
      reject(new Error(`${what} did not start`));
    }, timeoutMs);
    const onExit = (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} ended (status ${code}) before it was ready`));
    };
    child.once('exit', onExit);
    lines.on('line', (line) => {
      const found = match(line);
      if (found) {
        clearTimeout(timer);
        child.off('exit', onExit);
        lines.removeAllListeners('line');
        lines.on('line', () => {});
        resolve(found);
      }
    });
  });
}

function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

async function startCamera(options = {}) {
  const run = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-interop-'));
  const children = [];
  const camera = { run, children };
  try {
    fs.mkdirSync(path.join(run, 'services'));
    fs.mkdirSync(path.join(run, 'root'));
    camera.mediaConfiguration = path.join(run, 'root', 'etc', 'ws', 'onvif', 'media', 'media.conf');
    fs.mkdirSync(path.dirname(camera.mediaConfiguration), { recursive: true });
    fs.copyFileSync(path.join(__dirname, 'media.conf'), camera.mediaConfiguration);
    camera.certificateFile = installCertificates(path.join(run, 'root'));
    camera.certificate = fs.readFileSync(camera.certificateFile, 'utf8');
    const template = fs.readFileSync(required('RIX_BUS_CONF'), 'utf8');
    fs.writeFileSync(path.join(run, 'bus.conf'), template.replaceAll('@RUNDIR@', run));
    // The bus daemon's own notes (fd limit, configuration reloads) are kept
    // in camera.busLog and shown only when the camera does not start.
    const bus = spawn('dbus-daemon', [`--config-file=${path.join(run, 'bus.conf')}`, '--nofork', '--nopidfile',
      '--print-address=1'], { stdio: ['ignore', 'pipe', 'pipe'] });
    camera.busLog = '';
    bus.stderr.on('data', (data) => { camera.busLog += data; });
    children.push(bus);
    const address = await waitForLine(bus, bus.stdout, (line) => line.trim() || null, 'dbus-daemon');
    const env = { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: address };

    camera.scenario = path.join(run, 'camera.conf');
    fs.copyFileSync(options.scenario || required('RIX_CAMERA_SCENARIO'), camera.scenario);
    const sim = spawn(required('RIX_CAMERA_SIM'), ['--service-dir', path.join(run, 'services'), camera.scenario],
      { env, stdio: ['ignore', 'pipe', 'inherit'] });
    children.push(sim);
    camera.sim = sim;
    camera.simLines = readline.createInterface({ input: sim.stdout });
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('rix-camera-sim did not start')), 10000);
      camera.simLines.once('line', (line) => {
        clearTimeout(timer);
        line === 'ready' ? resolve() : reject(new Error(`rix-camera-sim: ${line}`));
      });
    });

    camera.username = 'operator';
    camera.password = crypto.randomBytes(12).toString('base64url');
    const config = path.join(run, 'users.conf');
    // The run's own user is an administrator; @options.users ({ level:
    // { name: password } }) adds others.
    const levels = { Administrator: { [camera.username]: camera.password }, ...(options.users || {}) };
    fs.writeFileSync(config, Object.entries(levels).map(([level, users]) =>
      `[${level}]\n${Object.entries(users).map(([name, password]) => `${name}=${password}\n`).join('')}`).join(''),
    { mode: 0o600 });
    // @options.args are further options of the daemon, @options.env more of
    // its environment; what it logs is passed on and kept in
    // camera.daemonLog.
    const daemon = spawn(required('RIX_DEVICE_SERVICE'),
      ['--config', config, '--port', String(options.port || 0), '--root', path.join(run, 'root'), '--interface', 'lo',
        '--https-port', '0', ...(options.args || [])],
      { env: { ...env, ...(options.env || {}) }, stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(daemon);
    camera.daemon = daemon;
    camera.daemonLog = '';
    daemon.stderr.on('data', (data) => {
      camera.daemonLog += data;
      process.stderr.write(data);
    });
    // The HTTPS address comes first ("https URL"), then "ready URL".
    camera.url = await waitForLine(daemon, daemon.stdout, (line) => {
      if (line.startsWith('https '))
        camera.httpsUrl = line.slice(6);
      return line.startsWith('ready ') ? line.slice(6) : null;
    }, 'rix-device-service');
    const url = new URL(camera.url);
    camera.hostname = url.hostname;
    camera.port = Number(url.port);
    camera.httpsPort = Number(new URL(camera.httpsUrl).port);
    camera.path = url.pathname;
    camera.env = env;
  } catch (error) {
    await stopChildren(children);
    fs.rmSync(run, { recursive: true, force: true });
    if (camera.busLog)
      error.message += `\ndbus-daemon:\n${camera.busLog}`;
    throw error;
  }

  // Calls the simulator's @method of @name at @object; resolves with what
  // gdbus prints of the answer.
  const simCall = (name, object, method) => new Promise((resolve, reject) => {
    execFile('gdbus', ['call', '--address', camera.env.DBUS_SYSTEM_BUS_ADDRESS, '--dest', name,
      '--object-path', object, '--method', `${name}.${method}`],
    (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });

  // Replaces the simulator's scenario with @text (SIGHUP reads it again).
  camera.setScenario = async (text) => {
    fs.writeFileSync(camera.scenario, text);
    const reloaded = new Promise((resolve) => camera.simLines.once('line', resolve));
    camera.sim.kill('SIGHUP');
    const line = await reloaded;
    if (!line.startsWith('reloaded'))
      throw new Error(`rix-camera-sim: ${line}`);
  };
  camera.originalScenario = fs.readFileSync(camera.scenario, 'utf8');

  // The simulator's log of relay state changes since its scenario was
  // loaded: [{ port, active, time }], time in microseconds of its monotonic
  // clock.
  camera.relayChanges = async () => {
    const stdout = await simCall('com.zorv.IOControl.State', '/com/zorv/IOControl/State', 'SimRelayChanges');
    const changes = [...stdout.matchAll(/\((?:uint32 )?(\d+), (true|false), (?:int64 )?(-?\d+)\)/g)];
    return changes.map(([, port, active, time]) => ({ port: Number(port), active: active === 'true', time: Number(time) }));
  };
  // The same log once it holds @count changes (or after @timeoutMs).
  camera.relayChangesAfter = (count, timeoutMs = 5000) =>
    waitFor(camera.relayChanges, (changes) => changes.length >= count, timeoutMs);

  // The requests that the camera's privileged system operations received
  // since its scenario was loaded, as texts: "Reboot", "SetTime 1500000"
  // (microseconds)...
  camera.systemRequests = async () => {
    const stdout = await simCall('com.zorv.Sim.SystemOperations', '/com/zorv/Sim/SystemOperations', 'SimRequests');
    return [...stdout.matchAll(/'([^']*)'/g)].map(([, request]) => request);
  };
  // The events that the camera's event service received, as texts:
  // 'tns1.Media.ProfileChanged from onvif_tr2_events: Token="Profile_1"'.
  camera.events = async () => {
    const stdout = await simCall('com.zorv.Sim.EventSink', '/com/zorv/Sim/EventSink', 'SimEvents');
    return [...stdout.matchAll(/'((?:[^'\\]|\\.)*)'/g)].map(([, event]) => event.replace(/\\(.)/g, '$1'));
  };
  // @read() once @done accepts what it gives (or after @timeoutMs).
  camera.waitFor = waitFor;

  // Stops the daemon first (SIGTERM: it ends its main loop, joins its request
  // threads and removes its registry files), then the simulator and the bus.
  camera.stop = async () => {
    camera.daemon.kill('SIGTERM');
    const status = await ended(camera.daemon);
    camera.registryLeft = fs.readdirSync(path.join(run, 'root', 'var', 'run', 'rix', 'services'));
    await stopChildren(children);
    fs.rmSync(run, { recursive: true, force: true });
    return status;
  };
  return camera;
}

// The camera's certificate-set store below @root (see the store's control
// header for its files): the set "https" of the HTTPS server, its
// certificate, made for this run, and the test root CA as the CA it trusts.
// Returns the server certificate's PEM file.
function installCertificates(root) {
  const store = path.join(root, 'var', 'lib', 'certset');
  fs.mkdirSync(path.join(store, 'certificates'), { recursive: true });
  fs.mkdirSync(path.join(store, 'sets'));
  const keys = path.join(root, 'etc', 'rix-device-service');
  fs.mkdirSync(keys, { recursive: true });
  const certificate = path.join(store, 'certificates', 'https-server.pem');
  makeServerIdentity(certificate, path.join(keys, 'https.key'));
  fs.copyFileSync(path.join(source, 'platform', 'certset', 'testdata', 'root-ca.pem'),
    path.join(store, 'certificates', 'root-ca.pem'));
  fs.writeFileSync(path.join(store, 'sets', 'https.set'),
    '[CertificateSet]\nCertificates=https-server;\nCACertificates=root-ca;\n');
  return certificate;
}

// A self-signed certificate for 127.0.0.1, fit for TLS servers only, and
// its key, readable by its owner only: new for every run, so that no key
// that anybody could know is ever served.
function makeServerIdentity(certificate, key) {
  // The key file exists, empty and private, before openssl writes it.
  fs.closeSync(fs.openSync(key, 'wx', 0o600));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
    '-days', '2', '-subj', '/O=Rix Test/CN=127.0.0.1',
    '-addext', 'basicConstraints=critical,CA:FALSE',
    '-addext', 'keyUsage=critical,digitalSignature',
    '-addext', 'extendedKeyUsage=serverAuth',
    '-addext', 'subjectAltName=IP:127.0.0.1',
    '-keyout', key, '-out', certificate], { stdio: ['ignore', 'ignore', 'pipe'] });
  fs.chmodSync(key, 0o600);
}

async function waitFor(read, done, timeoutMs = 5000) {
  for (let waited = 0; ; waited += 100) {
    const value = await read();
    if (done(value) || waited >= timeoutMs)
      return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function stopChildren(children) {
  for (const child of children.slice().reverse()) {
    if (child.exitCode === null && child.signalCode === null)
      child.kill('SIGTERM');
    await ended(child);
  }
}

module.exports = { startCamera, source };
