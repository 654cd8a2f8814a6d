// SPDX-License-Identifier: MIT
// The device's network and system settings driven by the npm clients that
// call them right after connecting: host name, DNS, the network interface,
// the clock, a reboot and the system log; what the simulated camera
// received for each, and the answers every bad value and every user below
// the operation's access class gets.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif', 'node-onvif', 'onvif-nvt', 'xml2js']);
const { Cam } = require('onvif');
const OnvifServiceDevice = require('node-onvif/lib/modules/service-device');
const NvtCore = require('onvif-nvt/dist/modules/core');

const { startCamera } = require('../../examples/device-service/harness/camera');
const { NS, security, envelope, post, parse, bodyOf, faultOf } = require('./soap');
const answers = require('./answers');
const zeep = require('./zeep');

function promised(object, method, ...args) {
  return new Promise((resolve, reject) => {
    object[method](...args, (error, result, xml) => (error ? reject(Object.assign(error, { xml })) : resolve(result)));
  });
}

describe('the device settings', () => {
  let camera;
  let cam;
  let device;
  let nvt;
  const viewer = { username: 'viewer', password: 'viewer-secret' };
  const operator = { username: 'op', password: 'op-secret' };
  const admin = () => ({ username: camera.username, password: camera.password });
  const settingsFile = () => path.join(camera.run, 'root', 'var', 'lib', 'rix-device-service', 'network.conf');

  before(async () => {
    camera = await startCamera({ users: { Operator: { [operator.username]: operator.password },
      User: { [viewer.username]: viewer.password } } });
    answers.record(camera.port);
    cam = new Cam({ hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false,
      timeout: 5000, ...admin() });
    device = new OnvifServiceDevice({ xaddr: camera.url, user: camera.username, pass: camera.password });
    nvt = new NvtCore();
    nvt.init(new URL(camera.url), camera.username, camera.password);
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  // The fault codes and reason of @body sent by @user, read off the wire.
  async function refusal(body, user = admin()) {
    const { status, xml } = await post(camera, envelope(body, security(user)));
    answers.add(body.match(/<([\w:]+)/)[1], xml);
    const fault = faultOf(await parse(xml), xml);
    return { status, codes: fault.codes.map((c) => (c.uri === NS.error ? `ter:${c.local}` : c.local)), fault };
  }

  it('keeps the host name that node-onvif sets, in its own file, for npm onvif and onvif-nvt to read', async () => {
    const before = await promised(cam, 'getHostname');
    assert.deepEqual(before, { fromDHCP: false, name: os.hostname() }, 'the system\'s name until one is set');
    await device.setHostname({ Name: 'camera-1' });
    assert.deepEqual(await promised(cam, 'getHostname'), { fromDHCP: false, name: 'camera-1' });
    const read = await nvt.getHostname();
    assert.equal(read.data.GetHostnameResponse.HostnameInformation.Name, 'camera-1');
    assert.match(fs.readFileSync(settingsFile(), 'utf8'), /^Name=camera-1$/m);
    await nvt.setHostname('cam-2');
    assert.equal((await promised(cam, 'getHostname')).name, 'cam-2');
  });

  it('keeps the DNS settings that npm onvif sets, for node-onvif to read', async () => {
    const set = await promised(cam, 'setDNS', { fromDHCP: false, searchDomain: 'example.com',
      DNSManual: [{ type: 'IPv4', IPv4Address: '192.168.1.1' }, { type: 'IPv4', IPv4Address: '10.0.0.53' }] });
    assert.equal(set.fromDHCP, false);
    assert.equal(set.searchDomain, 'example.com');
    assert.deepEqual(set.DNSManual.map((s) => s.IPv4Address), ['192.168.1.1', '10.0.0.53']);
    const read = (await device.getDNS()).data.GetDNSResponse.DNSInformation;
    assert.equal(read.FromDHCP, 'false');
    assert.equal(read.SearchDomain, 'example.com');
    assert.deepEqual(read.DNSManual.map((s) => [s.Type, s.IPv4Address]), [['IPv4', '192.168.1.1'], ['IPv4', '10.0.0.53']]);
  });

  it('refuses bad names and addresses, and keeps what it had', async () => {
    const setHostname = (name) => `<tds:SetHostname><tds:Name>${name}</tds:Name></tds:SetHostname>`;
    const setDNS = (domain, address) => '<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP>' +
      `<tds:SearchDomain>${domain}</tds:SearchDomain><tds:DNSManual><tt:Type>IPv4</tt:Type>` +
      `<tt:IPv4Address>${address}</tt:IPv4Address></tds:DNSManual></tds:SetDNS>`;
    const cases = [
      [setHostname('bad_name'), 'ter:InvalidHostname'],
      [setHostname('camera.local'), 'ter:InvalidHostname'],
      [setHostname('-camera'), 'ter:InvalidHostname'],
      [setHostname('c'.repeat(64)), 'ter:InvalidHostname'],
      [setHostname(''), 'ter:InvalidHostname'],
      [setDNS('a.example', '192.168.1.1'), 'ter:InvalidDnsName'],
      [setDNS('example..com', '192.168.1.1'), 'ter:InvalidDnsName'],
      [setDNS('example.com', '192.168.1'), 'ter:InvalidIPv4Address'],
      [setDNS('example.com', '224.0.0.1'), 'ter:InvalidIPv4Address'],
      [setDNS('example.com', '0.1.2.3'), 'ter:InvalidIPv4Address'],
      [setDNS('example.com', '255.255.255.255'), 'ter:InvalidIPv4Address'],
    ];
    for (const [body, code] of cases) {
      const { status, codes } = await refusal(body);
      assert.equal(status, 400, body);
      assert.deepEqual(codes, ['Sender', 'ter:InvalidArgVal', code], body);
    }
    assert.equal((await promised(cam, 'getHostname')).name, 'cam-2');
    assert.equal((await promised(cam, 'getDNS')).searchDomain, 'example.com');
  });

  it('reports the network interface with the kernel\'s MTU and the camera\'s link to both clients', async () => {
    const mtu = Number(fs.readFileSync('/sys/class/net/lo/mtu', 'utf8'));
    const [lo] = await promised(cam, 'getNetworkInterfaces');
    assert.equal(lo.$.token, 'lo');
    assert.equal(lo.enabled, true);
    assert.deepEqual(lo.info, { name: 'lo', hwAddress: '00:00:00:00:00:00', MTU: mtu });
    assert.deepEqual(lo.link.operSettings, { autoNegotiation: false, speed: 1000, duplex: 'Full' });
    assert.equal(lo.link.interfaceType, 24);
    assert.deepEqual(lo.IPv4.config.manual, { address: '127.0.0.1', prefixLength: 8 });
    const read = (await device.getNetworkInterfaces()).data.GetNetworkInterfacesResponse.NetworkInterfaces;
    assert.equal(read.Info.MTU, String(mtu));
    assert.equal(read.Link.AdminSettings.Speed, '1000');
  });

  it('sets the clock through the camera, in UTC, and refuses a date that does not exist', async () => {
    const when = new Date(Date.UTC(2026, 6, 1, 12, 30, 15));
    await promised(cam, 'setSystemDateAndTime', { dateTimeType: 'Manual', daylightSavings: false, timezone: 'UTC0',
      dateTime: when });
    await device.setSystemDateAndTime({ DateTimeType: 'Manual', DaylightSavings: false, TimeZone: 'UTC0',
      UTCDateTime: new Date(Date.UTC(2027, 0, 4, 0, 0, 0)) });
    const requests = await camera.systemRequests();
    assert.deepEqual(requests.filter((r) => r.startsWith('SetTime')),
      [`SetTime ${when.getTime() * 1000}`, `SetTime ${Date.UTC(2027, 0, 4) * 1000}`]);

    const dateTime = (tz, month, day, hour = 10) => '<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>' +
      `<tds:DaylightSavings>false</tds:DaylightSavings><tds:TimeZone><tt:TZ>${tz}</tt:TZ></tds:TimeZone>` +
      `<tds:UTCDateTime><tt:Time><tt:Hour>${hour}</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time>` +
      `<tt:Date><tt:Year>2026</tt:Year><tt:Month>${month}</tt:Month><tt:Day>${day}</tt:Day></tt:Date>` +
      '</tds:UTCDateTime></tds:SetSystemDateAndTime>';
    for (const [body, code] of [[dateTime('UTC0', 13, 1), 'ter:InvalidDateTime'],
      [dateTime('UTC0', 2, 30), 'ter:InvalidDateTime'], [dateTime('UTC0', 1, 1, 24), 'ter:InvalidDateTime'],
      [dateTime('UTC0', -1, 1), 'ter:InvalidDateTime'], [dateTime('CET-1CEST', 1, 1), 'ter:InvalidTimeZone']]) {
      const { codes } = await refusal(body);
      assert.deepEqual(codes, ['Sender', 'ter:InvalidArgVal', code], body);
    }
    assert.equal((await camera.systemRequests()).filter((r) => r.startsWith('SetTime')).length, 2);
  });

  // onvif-nvt sends the log type as tt:LogType, outside the operation's
  // namespace: a server that parses strictly misses it. zeep sends what the
  // description says.
  it('reads the system log through the camera for zeep; an absent log is refused',
    { skip: !zeep.available() && 'python3-zeep is missing' }, async () => {
    const text = 'kernel: Linux version 6.1.0\nsystemd[1]: Started rix-device-service.\n';
    assert.equal((await zeep.call(camera, admin(), 'GetSystemLog', { LogType: 'System' })).result.String, text);
    const { codes } = await refusal('<tds:GetSystemLog><tds:LogType>Access</tds:LogType></tds:GetSystemLog>');
    assert.deepEqual(codes, ['Sender', 'ter:InvalidArgs', 'ter:AccesslogUnavailable']);
  });

  it('answers a log too long for one answer with its newest whole lines', async () => {
    const lines = Array.from({ length: 12000 }, (_, i) => `kernel: line ${i} ${'x'.repeat(90)}\n`);
    const log = lines.join('');
    await camera.setScenario(camera.originalScenario.replace(/^log\.messages=.*$/m,
      `log.messages=${log.replaceAll('\n', '\\n')}`));
    try {
      const { xml } = await post(camera, envelope('<tds:GetSystemLog><tds:LogType>System</tds:LogType>' +
        '</tds:GetSystemLog>', security(admin())));
      const text = bodyOf(await parse(xml)).children[0].children[0].text;
      assert.ok(Buffer.byteLength(text) <= 1024 * 1024 && text.length > 1000 * 1000, `${text.length} bytes`);
      assert.ok(log.endsWith(text) && log[log.length - text.length - 1] === '\n', 'the newest lines, each whole');
    } finally {
      await camera.setScenario(camera.originalScenario);
    }
  });

  it('refuses every user below the operation\'s access class', async () => {
    const cases = [
      ['<tds:SetHostname><tds:Name>intruder</tds:Name></tds:SetHostname>', [viewer, operator]],
      ['<tds:SetDNS><tds:FromDHCP>true</tds:FromDHCP></tds:SetDNS>', [viewer, operator]],
      ['<tds:SystemReboot/>', [viewer, operator]],
      ['<tds:GetSystemLog><tds:LogType>System</tds:LogType></tds:GetSystemLog>', [viewer, operator]],
      ['<tds:GetHostname/>', [{ username: viewer.username, password: 'guessed' }]],
    ];
    for (const [body, users] of cases)
      for (const user of users) {
        const { status, codes } = await refusal(body, user);
        assert.equal(status, 400);
        assert.deepEqual(codes, ['Sender', 'ter:NotAuthorized'], `${body} by ${user.username}`);
      }
    assert.equal((await promised(cam, 'getHostname')).name, 'cam-2');
    const reader = new Cam({ hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false,
      timeout: 5000, ...viewer });
    assert.equal((await promised(reader, 'getHostname')).name, 'cam-2', 'reading is every user\'s');
    assert.ok(!(await camera.systemRequests()).includes('Reboot'));
  });

  it('reboots a moment after npm onvif has its answer, and node-onvif is answered the same', async () => {
    const message = await promised(cam, 'systemReboot');
    assert.equal(message, 'Rebooting in 2 seconds');
    // Asked again before it is due, it is the same reboot: one thread, one
    // reboot of the camera.
    const again = await Promise.all(Array.from({ length: 4 }, () =>
      post(camera, envelope('<tds:SystemReboot/>', security(admin())))));
    for (const { status, xml } of again) {
      assert.equal(status, 200);
      assert.match(xml, /<tds:Message>Rebooting in [12] seconds?<\/tds:Message>/);
      answers.add('tds:SystemReboot', xml);
    }
    assert.ok(!(await camera.systemRequests()).includes('Reboot'), 'not before the answer has gone');
    await camera.waitFor(camera.systemRequests, (r) => r.includes('Reboot'), 6000);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const requests = await camera.systemRequests();
    assert.deepEqual(requests.filter((r) => r === 'Reboot'), ['Reboot']);
    const second = await device.reboot();
    assert.equal(second.data.SystemRebootResponse.Message, 'Rebooting in 2 seconds');
    const both = await camera.waitFor(camera.systemRequests, (r) => r.filter((x) => x === 'Reboot').length === 2, 6000);
    assert.equal(both.filter((r) => r === 'Reboot').length, 2);
  });
});
