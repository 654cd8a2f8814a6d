// SPDX-License-Identifier: MIT
// rix-device-service when gSOAP's context memory runs out: each of the
// answers that builds records is sent once for every allocation of its
// request, that allocation failing (failing_allocation.c, preloaded). Every
// one is answered, as an answer or as a fault, and the service lives on.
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

describe('the device service out of context memory', () => {
  let camera;
  let folder;
  let failing;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-memory-'));
    failing = path.join(folder, 'failing-allocation');
    fs.writeFileSync(failing, '0');
    const asan = process.env.ASAN_OPTIONS;
    camera = await startCamera({ env: {
      LD_PRELOAD: process.env.RIX_FAILING_ALLOCATION_LIBRARY,
      RIX_FAILING_ALLOCATION: failing,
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

  const operations = [
    '<tds:GetHostname/>',
    '<tds:GetDNS/>',
    '<tds:GetNetworkInterfaces/>',
    '<tds:GetCertificates/>',
    '<tds:GetCACertificates/>',
    '<tds:GetSystemLog><tds:LogType>System</tds:LogType></tds:GetSystemLog>',
    '<trt:GetVideoSourceConfigurations/>',
    '<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>vsc_0</trt:ConfigurationToken>' +
      '</trt:GetVideoSourceConfiguration>',
    '<trt:GetCompatibleVideoSourceConfigurations><trt:ProfileToken>profile_1_h264</trt:ProfileToken>' +
      '</trt:GetCompatibleVideoSourceConfigurations>',
    '<tds:SystemReboot/>',
  ];

  // Each request is sent with its first, second, ... allocation failing,
  // until its answer has been the whole one a few times in a row (no
  // allocation was left to fail). Each answer is the whole one or a fault.
  it('answers a request whose allocation fails with a fault, never with part of an answer', async () => {
    // Lists with entries, so that each entry's records are made too.
    const dns = '<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:SearchDomain>cam.example</tds:SearchDomain>' +
      '<tds:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>10.0.0.53</tt:IPv4Address></tds:DNSManual></tds:SetDNS>';
    assert.equal((await send(dns)).status, 200);
    for (const body of operations) {
      const name = body.match(/<([\w:]+)/)[1];
      fs.writeFileSync(failing, '0');
      const whole = await send(body);
      assert.equal(whole.status, 200, `${name}: ${whole.xml}`);
      answers.add(name, whole.xml);
      let faults = 0;
      for (let n = 1, unchanged = 0; unchanged < 5; n++) {
        fs.writeFileSync(failing, String(n));
        const { status, xml } = await send(body);
        if (status === 200 && xml.replace(/\d+ seconds?/, '') === whole.xml.replace(/\d+ seconds?/, '')) {
          unchanged++;
          continue;
        }
        unchanged = 0;
        const answer = bodyOf(await parse(xml));
        assert.deepEqual([status >= 400, answer.uri, answer.local], [true, NS.envelope, 'Fault'],
          `${name}, allocation ${n}: ${xml}`);
        faults++;
      }
      assert.ok(faults > 0, `${name}: no allocation failed`);
    }
  });

  // A create that fails has made nothing; one that is answered has made the
  // profile (each is deleted again before the next).
  it('creates a profile only when it answers that it did', async () => {
    const create = '<trt:CreateProfile><trt:Name>Spare</trt:Name><trt:Token>spare</trt:Token></trt:CreateProfile>';
    const remove = '<trt:DeleteProfile><trt:ProfileToken>spare</trt:ProfileToken></trt:DeleteProfile>';
    let faults = 0;
    for (let n = 1, made = 0; made < 5; n++) {
      fs.writeFileSync(failing, String(n));
      const created = await send(create);
      fs.writeFileSync(failing, '0');
      const removed = await send(remove);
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
