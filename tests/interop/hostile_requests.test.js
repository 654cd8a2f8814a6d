// SPDX-License-Identifier: MIT
// rix-device-service against hostile requests that a client with an account
// may send: a captured request replayed after a flood of fresh nonces,
// requests that leave out what the schemas require, refused logins in their
// thousands; and the program's own limits: too many request threads, too
// little memory for them, a hang-up. Each gets the answer it must, and a
// probe from another client is answered meanwhile.
'use strict';

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['xml2js']);
const { startCamera, source } = require('../../examples/device-service/harness/camera');
const schemaCheck = require('./answers');
const { probe: probeWith, residentKiB } = require('./probe');
const { NS, security, envelope, post, parse, faultOf } = require('./soap');
const { relayState, relaySettings, operations } = require('./operation_requests');

// The replay store's capacity for this file (--nonces): small, so that a
// flood that overruns it is over in seconds, under the sanitizers too.
const NONCES = 512;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function faultCodes(xml) {
  return faultOf(await parse(xml), xml).codes.map((c) => (c.uri === NS.error ? `ter:${c.local}` : c.local));
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

describe('the device service against hostile requests', () => {
  let camera;
  const viewer = { username: 'viewer', password: 'viewer-secret' };
  const operator = { username: 'op', password: 'op-secret' };
  const admin = () => ({ username: camera.username, password: camera.password });
  before(async () => {
    camera = await startCamera({ args: ['--nonces', String(NONCES)],
      users: { Operator: { [operator.username]: operator.password }, User: { [viewer.username]: viewer.password } } });
    schemaCheck.record(camera.port);
  });
  after(async () => {
    schemaCheck.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  const probe = () => probeWith(camera, security(admin()));

  // Posts @body with @user's token while a probe runs.
  async function withProbe(body, user = admin()) {
    const [answer] = await Promise.all([post(camera, envelope(body, security(user))), probe()]);
    return answer;
  }

  // What requests may change: the relays' settings and states, the inputs.
  async function cameraState() {
    const strip = (xml) => xml.replace(/<SOAP-ENV:Header>.*<\/SOAP-ENV:Header>/s, '');
    const relays = await post(camera, envelope('<tds:GetRelayOutputs/>', security(admin())));
    const inputs = await post(camera, envelope('<tmd:GetDigitalInputs/>', security(admin())));
    return { relays: strip(relays.xml), inputs: strip(inputs.xml), changes: await camera.relayChanges() };
  }

  describe('required elements', () => {
    const refused = {
      'SetRelayOutputState without LogicalState': relayState(''),
      'SetRelayOutputState with an empty LogicalState': relayState('<tds:LogicalState/>'),
      'SetRelayOutputState with a nil LogicalState': relayState(
        `<tds:LogicalState xsi:nil="true" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>`),
      'SetRelayOutputSettings without Mode': relaySettings('<tt:DelayTime>PT5S</tt:DelayTime><tt:IdleState>closed</tt:IdleState>'),
      'SetRelayOutputSettings without IdleState': relaySettings('<tt:Mode>Bistable</tt:Mode><tt:DelayTime>PT5S</tt:DelayTime>'),
      'SetDigitalInputConfigurations with no DigitalInputs': '<tmd:SetDigitalInputConfigurations/>',
    };
    for (const [name, body] of Object.entries(refused)) {
      it(`refuses ${name} as an invalid argument and changes nothing`, async () => {
        const state = await cameraState();
        const { status, xml } = await withProbe(body);
        assert.equal(status, 400, xml);
        assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:InvalidArgVal']);
        assert.deepEqual(await cameraState(), state);
      });
    }

    it('reads an element qualified with the schema namespace by its local name, as onvif-nvt sends it', async () => {
      const log = (type) => `<tds:GetSystemLog><tt:LogType>${type}</tt:LogType></tds:GetSystemLog>`;
      assert.equal((await withProbe(log('System'))).status, 200);
      // Its value is read, not taken as the first one.
      const { status, xml } = await withProbe(log('Access'));
      assert.equal(status, 400, xml);
      assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:InvalidArgs', 'ter:AccesslogUnavailable']);
    });

    it('refuses an element the operation does not know, and a required one missing beside it', async () => {
      const state = await cameraState();
      const { status, xml } = await withProbe(relayState('<tt:Unknown>active</tt:Unknown>'));
      assert.equal(status, 400, xml);
      assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:TagMismatch']);
      assert.deepEqual(await cameraState(), state);
    });

    it('walks every operation it implements', () => {
      const folder = path.join(source, 'examples', 'device-service', 'onvif');
      const implemented = fs.readdirSync(folder).filter((f) => f.endsWith('.cpp'))
        .flatMap((f) => [...fs.readFileSync(path.join(folder, f), 'utf8').matchAll(/SOAP_FMAC6\s+__(\w+?)__(\w+)\(/g)])
        .map(([, prefix, name]) => `${prefix}:${name}`);
      assert.deepEqual(Object.keys(operations).sort(), implemented.sort());
    });

    it('refuses every request of an operation without a part that the schemas require, and changes nothing', async () => {
      // Each body declares its namespaces itself, for the schema check.
      const declared = (body) => body.replace(/^<([\w:]+)/, `<$1 xmlns:tds="${NS.device}" xmlns:tmd="${NS.deviceIO}" ` +
        `xmlns:trt="${NS.media}" xmlns:tt="${NS.schema}"`);
      const bodies = Object.values(operations).map(declared);
      const judged = spawnSync(process.env.RIX_SCHEMA_PYTHON, [path.join(__dirname, 'required_parts.py'),
        process.env.RIX_ONVIF_SCHEMAS], { input: JSON.stringify(bodies), encoding: 'utf8' });
      assert.equal(judged.status, 0, judged.stderr);
      const lacking = JSON.parse(judged.stdout);
      let refusals = 0;
      for (const [index, name] of Object.keys(operations).entries()) {
        const valid = await post(camera, envelope(bodies[index], security(admin())));
        assert.equal(valid.status, 200, `${name}: ${valid.xml}`);
        const state = await cameraState();
        for (const { part, body } of lacking[index]) {
          const { status, xml } = await withProbe(body);
          assert.equal(status, 400, `${name} without ${part}: ${xml}`);
          const codes = await faultCodes(xml);
          assert.equal(codes[0], 'Sender', `${name} without ${part}: ${xml}`);
          if (!part.includes('@'))
            assert.deepEqual(codes, ['Sender', 'ter:InvalidArgVal'], `${name} without ${part}`);
          refusals++;
        }
        assert.deepEqual(await cameraState(), state, name);
      }
      // The four of the relays and inputs at least.
      assert.ok(refusals >= 8, `only ${refusals} requests lacked a required part`);
    });
  });

  describe('replays', () => {
    it('refuses a captured request replayed after a flood of fresh nonces that overruns the store', async () => {
      const switchOn = envelope('<tds:SetRelayOutputState><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
        '<tds:LogicalState>active</tds:LogicalState></tds:SetRelayOutputState>', security(operator));
      const before = await camera.relayChanges();
      assert.equal((await post(camera, switchOn)).status, 200);
      const replayed = await post(camera, switchOn);
      assert.equal(replayed.status, 400, replayed.xml);
      assert.deepEqual(await faultCodes(replayed.xml), ['Sender', 'ter:NotAuthorized']);
      const switchOff = envelope('<tds:SetRelayOutputState><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
        '<tds:LogicalState>inactive</tds:LogicalState></tds:SetRelayOutputState>', security(operator));
      assert.equal((await post(camera, switchOff)).status, 200);
      const changes = (await camera.relayChangesAfter(before.length + 2)).length;

      // The lowest-level account floods with four times the store's
      // capacity of fresh nonces, eight requests at a time; the probe runs
      // every 100 ms.
      const residentBefore = residentKiB(camera.daemon.pid);
      const total = 4 * NONCES;
      let sent = 0;
      let refused = 0;
      const started = Date.now();
      const flooders = Array.from({ length: 8 }, async () => {
        while (sent < total) {
          sent++;
          const { status } = await post(camera, envelope('<tds:GetScopes/>', security(viewer)));
          if (status !== 200)
            refused++;
        }
      });
      const latencies = [];
      let flooding = true;
      const prober = (async () => {
        while (flooding) {
          latencies.push(await probe());
          await sleep(100);
        }
      })();
      await Promise.all(flooders);
      flooding = false;
      await prober;
      const seconds = (Date.now() - started) / 1000;
      const residentAfter = residentKiB(camera.daemon.pid);
      console.log(`flood: ${total} GetScopes in ${seconds.toFixed(1)} s (${Math.round(total / seconds)}/s), ${refused} refused; ` +
        `probe latency median ${percentile(latencies, 0.5)} ms, p95 ${percentile(latencies, 0.95)} ms, ` +
        `max ${Math.max(...latencies)} ms over ${latencies.length}; resident ${residentBefore} KiB before, ${residentAfter} KiB after`);
      // An honest client's fresh tokens are taken throughout.
      assert.equal(refused, 0);

      const again = await post(camera, switchOn);
      assert.equal(again.status, 400, again.xml);
      assert.deepEqual(await faultCodes(again.xml), ['Sender', 'ter:NotAuthorized']);
      await sleep(300);
      assert.equal((await camera.relayChanges()).length, changes, 'the replayed request switched the relay');
      assert.match(camera.daemonLog, /authentication refused: user "op", operation SetRelayOutputState: the nonce was used before/);
      assert.match(camera.daemonLog, /authentication refused: user "op", operation SetRelayOutputState: the token is older than the nonces still held/);
      await probe();
    });
  });

  describe('refused authentications', () => {
    it('logs each with who, which operation and why, never the password or digest, at a bounded rate', async () => {
      const guessed = 'guessed-Pa55word';
      const logStart = camera.daemonLog.length;
      const tokens = Array.from({ length: 40 }, () => security({ username: 'intruder\n"forged line"', password: guessed }));
      const started = Date.now();
      for (const header of tokens)
        assert.equal((await post(camera, envelope('<tds:GetDeviceInformation/>', header))).status, 400);
      await probe();
      const seconds = (Date.now() - started) / 1000;
      await sleep(1100);
      await post(camera, envelope('<tds:GetScopes/>', security({ ...admin(), password: guessed })));
      await sleep(200);
      const log = camera.daemonLog.slice(logStart);
      const lines = log.split('\n').filter((l) => l.includes('authentication refused'));
      // The name is escaped: it forges no line of its own.
      const intruder = lines.filter((l) => l.includes('user "intruder\\n\\"forged line\\"", operation GetDeviceInformation: no such user'));
      // Earlier refusals may have taken part of the burst of 10.
      assert.ok(intruder.length >= 5, log);
      assert.ok(intruder.length <= 10 + Math.ceil(seconds) + 1, `${intruder.length} lines in ${seconds} s`);
      assert.equal(lines.length, intruder.length + 1, log);
      assert.match(lines[lines.length - 1], new RegExp(`user "${camera.username}", operation GetScopes: wrong password \\(\\d+ more not logged\\)`));
      assert.ok(!log.includes(guessed) && !log.includes(camera.password), log);
      for (const header of tokens)
        assert.ok(!log.includes(/<wsse:Password[^>]*>([^<]*)</.exec(header)[1]), 'a digest in the log');
    });
  });

  describe('the program', () => {
    const daemon = process.env.RIX_DEVICE_SERVICE;
    const sanitized = fs.readFileSync(daemon).includes('__asan_init');
    const config = () => path.join(camera.run, 'users.conf');
    // Runs the daemon with @args while a probe runs; resolves with its
    // status and what it wrote to stderr.
    async function run(args, wrapper = []) {
      const command = [...wrapper, daemon, '--config', config(), '--root', path.join(camera.run, 'other-root'), ...args];
      const child = spawn(command[0], command.slice(1), { env: camera.env, stdio: ['ignore', 'pipe', 'pipe'] });
      let stderr = '';
      child.stderr.on('data', (data) => { stderr += data; });
      child.stdout.on('data', () => child.kill('SIGTERM')); // it started after all
      const [code] = await Promise.all([new Promise((resolve) => child.once('exit', resolve)), probe()]);
      return { code, stderr };
    }

    const bad = {
      'no request thread': ['--threads', '0'],
      'more request threads than a camera holds': ['--threads', '65'],
      '100000 request threads': ['--threads', '100000'],
      'a thread count that is no number': ['--threads', 'many'],
      'a replay store smaller than its shards': ['--nonces', '15'],
    };
    for (const [name, args] of Object.entries(bad)) {
      it(`refuses ${name} with its reason and status 2`, async () => {
        const { code, stderr } = await run(args);
        assert.equal(code, 2, stderr);
        assert.match(stderr, /rix-device-service: .*(--threads takes 1 to 64|--nonces takes 16 to|Cannot parse integer)/);
      });
    }

    it('says so and ends with status 1 when it cannot start its threads', { skip: sanitized && 'a sanitizer needs the address space a limit takes away' }, async () => {
      const { code, stderr } = await run(['--threads', '64'], ['prlimit', '--as=300000000']);
      assert.equal(code, 1, stderr);
      assert.match(stderr, /^rix-device-service: cannot start a thread: /m);
    });

    it('stops on SIGHUP as on SIGTERM, its registry files removed', async () => {
      const other = await startCamera();
      const ended = new Promise((resolve) => other.daemon.once('exit', (code, signal) => resolve({ code, signal })));
      other.daemon.kill('SIGHUP');
      await probe();
      assert.deepEqual(await ended, { code: 0, signal: null });
      assert.deepEqual(await other.stop(), { code: 0, signal: null });
      assert.deepEqual(other.registryLeft, []);
    });
  });
});
