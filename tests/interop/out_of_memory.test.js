// SPDX-License-Identifier: MIT
// rix-device-service when gSOAP's context memory runs out: each operation
// that it implements is sent once for every allocation of its request, that
// allocation failing (failing_allocation.c, preloaded). Every one is
// answered, as an answer or as a fault, and the service lives on.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['xml2js']);

const { startCamera } = require('../../examples/device-service/harness/camera');
const { NS, security, envelope, post, parse, bodyOf } = require('./soap');
const answers = require('./answers');
const { operations } = require('./operation_requests');

describe('the device service out of context memory', () => {
  let camera;
  let folder;
  let failing;
  let count;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-memory-'));
    failing = path.join(folder, 'failing-allocation');
    count = path.join(folder, 'allocations');
    fs.writeFileSync(failing, '0');
    const asan = process.env.ASAN_OPTIONS;
    camera = await startCamera({ env: {
      LD_PRELOAD: process.env.RIX_FAILING_ALLOCATION_LIBRARY,
      RIX_FAILING_ALLOCATION: failing,
      RIX_FAILING_ALLOCATION_COUNT: count,
      // In a sanitized build, the preloaded library comes before the
      // sanitizer's runtime.
      ASAN_OPTIONS: `${asan ? `${asan}:` : ''}verify_asan_link_order=0`,
    } });
    answers.record(camera.port);
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
    fs.rmSync(folder, { recursive: true, force: true });
  });

  const send = (body) => post(camera, envelope(body, security({ username: camera.username, password: camera.password })));

  // The certificate store as it was, after a try of a load: the set's file
  // and no certificate beside the ones it had.
  let certificates;
  const store = () => path.join(camera.run, 'root', 'var', 'lib', 'certset');
  const snapshot = () => {
    const sets = path.join(store(), 'sets');
    certificates = {
      files: new Set(fs.readdirSync(path.join(store(), 'certificates'))),
      sets: Object.fromEntries(fs.readdirSync(sets).map((f) => [f, fs.readFileSync(path.join(sets, f))])),
    };
  };
  const restore = async () => {
    for (const file of fs.readdirSync(path.join(store(), 'certificates'))) {
      if (!certificates.files.has(file))
        fs.rmSync(path.join(store(), 'certificates', file));
    }
    for (const [file, contents] of Object.entries(certificates.sets))
      fs.writeFileSync(path.join(store(), 'sets', file), contents);
  };
  const create = () => send(operations['trt:CreateProfile']);
  const remove = () => send(operations['trt:DeleteProfile']);
  // What a request that changes something needs before and after each try,
  // so that every try meets the same camera.
  const around = {
    'tds:LoadCertificates': { after: restore },
    'tds:LoadCACertificates': { after: restore },
    'trt:CreateProfile': { after: remove },
    'trt:DeleteProfile': { before: create },
  };
  // Times and the reboot's delay vary from one answer to the next.
  const shape = (xml) => xml.replace(/\d+/g, '#');

  // Each request is sent once with each of the allocations that its whole
  // answer made failing. Each answer is the whole one or a fault.
  it('answers every operation whose allocation fails with a fault, never with part of an answer', async (t) => {
    // Lists with entries, so that each entry's records are made too.
    assert.equal((await send(operations['tds:SetDNS'])).status, 200);
    snapshot();
    const tries = async (name, n) => {
      const { before: prepare, after: tidy } = around[name] || {};
      if (prepare)
        await prepare();
      fs.writeFileSync(failing, String(n));
      const answer = await send(operations[name]).catch((error) => {
        throw new Error(`${name}, allocation ${n}: ${error.message}`);
      });
      fs.writeFileSync(failing, '0');
      if (tidy)
        await tidy();
      return answer;
    };
    let sent = 0;
    for (const name of Object.keys(operations)) {
      const whole = await tries(name, 0);
      assert.equal(whole.status, 200, `${name}: ${whole.xml}`);
      answers.add(name, whole.xml);
      const allocations = Number(fs.readFileSync(count, 'utf8'));
      assert.ok(allocations > 0, `${name}: no allocation counted`);
      for (let n = 1; n <= allocations; n++) {
        const { status, xml } = await tries(name, n);
        sent++;
        if (status === 200 && shape(xml) === shape(whole.xml))
          continue;
        const answer = bodyOf(await parse(xml));
        assert.deepEqual([status >= 400, answer.uri, answer.local], [true, NS.envelope, 'Fault'],
          `${name}, allocation ${n} of ${allocations}: ${xml}`);
      }
    }
    t.diagnostic(`${sent} requests, each with one allocation failing`);
  });

  // Refused requests, each answered by a fault builder of its own: with any
  // of their allocations failing, the answer is still a fault.
  it('answers a refused request whose allocation fails with a fault', async () => {
    const admin = () => security({ username: camera.username, password: camera.password });
    const refused = {
      'a wrong password': [operations['tds:GetHostname'],
        () => security({ username: camera.username, password: 'not-the-password' })],
      'a bad host name': ['<tds:SetHostname><tds:Name>-bad-</tds:Name></tds:SetHostname>'],
      'a bad DNS server': ['<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:DNSManual><tt:Type>IPv4</tt:Type>' +
        '<tt:IPv4Address>999.0.0.1</tt:IPv4Address></tds:DNSManual></tds:SetDNS>'],
      'the access log': ['<tds:GetSystemLog><tds:LogType>Access</tds:LogType></tds:GetSystemLog>'],
      'an unknown relay': ['<tmd:GetRelayOutputOptions><tmd:RelayOutputToken>99</tmd:RelayOutputToken>' +
        '</tmd:GetRelayOutputOptions>'],
      'an unknown input': ['<tmd:SetDigitalInputConfigurations><tmd:DigitalInputs token="99" IdleState="closed"/>' +
        '</tmd:SetDigitalInputConfigurations>'],
      'an unknown profile': ['<trt:GetProfile><trt:ProfileToken>none</trt:ProfileToken></trt:GetProfile>'],
      'an unknown configuration': ['<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>none' +
        '</trt:ConfigurationToken></trt:GetVideoSourceConfiguration>'],
      'a fixed profile deleted': ['<trt:DeleteProfile><trt:ProfileToken>profile_1_h264</trt:ProfileToken>' +
        '</trt:DeleteProfile>'],
    };
    for (const [name, [body, header = admin]] of Object.entries(refused)) {
      const refusal = async (n) => {
        fs.writeFileSync(failing, String(n));
        const { status, xml } = await post(camera, envelope(body, header())).catch((error) => {
          throw new Error(`${name}, allocation ${n}: ${error.message}`);
        });
        fs.writeFileSync(failing, '0');
        const answer = bodyOf(await parse(xml));
        assert.deepEqual([status >= 400, answer.uri, answer.local], [true, NS.envelope, 'Fault'],
          `${name}, allocation ${n}: ${xml}`);
      };
      await refusal(0);
      const allocations = Number(fs.readFileSync(count, 'utf8'));
      for (let n = 1; n <= allocations; n++)
        await refusal(n);
    }
  });

  // A create that fails has made nothing; one that is answered has made the
  // profile (each is deleted again before the next).
  it('creates a profile only when it answers that it did', async () => {
    const creation = '<trt:CreateProfile><trt:Name>Spare</trt:Name><trt:Token>spare</trt:Token></trt:CreateProfile>';
    const removal = '<trt:DeleteProfile><trt:ProfileToken>spare</trt:ProfileToken></trt:DeleteProfile>';
    let faults = 0;
    for (let n = 1, made = 0; made < 5; n++) {
      fs.writeFileSync(failing, String(n));
      const created = await send(creation);
      fs.writeFileSync(failing, '0');
      const removed = await send(removal);
      if (created.status === 200) {
        made++;
        assert.equal(removed.status, 200, `allocation ${n}: answered as made, but not there: ${removed.xml}`);
        continue;
      }
      made = 0;
      faults++;
      assert.equal(bodyOf(await parse(created.xml)).local, 'Fault', `allocation ${n}: ${created.xml}`);
      assert.match(removed.xml, /NoProfile/, `allocation ${n}: refused, but made`);
    }
    assert.ok(faults > 0, 'no allocation failed');
  });
});
