// SPDX-License-Identifier: MIT
// rix-device-service against hostile clients: tokens it must refuse, bodies
// that are not XML or not SOAP 1.2, HTTP framing that lies, and clients that
// send slowly, stop half-way or hold connections. Each is answered as it
// must be, and a probe from another client is answered within a second
// while the attack runs. Also: the users file's faults, and what the daemon
// does when the system bus goes away.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['xml2js']);
const { startCamera } = require('../../examples/device-service/harness/camera');
const schemaCheck = require('./answers');
const { PROBE_LIMIT_MS, probe: probeWith, residentKiB } = require('./probe');
const { NS, envelope, post, parse, child, faultOf } = require('./soap');

const PASSWORD_DIGEST = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest';
const PASSWORD_TEXT = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A UsernameToken with every part open to change: @type undefined leaves the
// Type attribute out, @text replaces the digest, @nonce is a Buffer (or a
// text sent as it is), @created null leaves Created out.
function token({ username, password, type = PASSWORD_DIGEST, text, nonce = crypto.randomBytes(16),
  created = new Date().toISOString() }) {
  const nonceText = Buffer.isBuffer(nonce) ? nonce.toString('base64') : nonce;
  const digest = crypto.createHash('sha1')
    .update(Buffer.concat([Buffer.isBuffer(nonce) ? nonce : Buffer.alloc(0), Buffer.from(created || ''), Buffer.from(password)]))
    .digest('base64');
  return `<wsse:Security s:mustUnderstand="1" xmlns:wsse="${NS.wsse}" xmlns:wsu="${NS.wsu}">` +
    `<wsse:UsernameToken><wsse:Username>${username}</wsse:Username>` +
    `<wsse:Password${type === undefined ? '' : ` Type="${type}"`}>${text === undefined ? digest : text}</wsse:Password>` +
    `<wsse:Nonce>${nonceText}</wsse:Nonce>` +
    (created === null ? '' : `<wsu:Created>${created}</wsu:Created>`) +
    '</wsse:UsernameToken></wsse:Security>';
}

// One HTTP request as bytes, Content-Length counted unless @headers has one.
function httpRequest(camera, body, headers = {}) {
  const data = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
  const all = { Host: `${camera.hostname}:${camera.port}`, 'Content-Type': 'application/soap+xml; charset=utf-8',
    'Content-Length': data.length, ...headers };
  const head = Object.entries(all).map(([name, value]) => `${name}: ${value}\r\n`).join('');
  return Buffer.concat([Buffer.from(`POST ${camera.path} HTTP/1.1\r\n${head}\r\n`), data]);
}

// A connection to the camera, from the loopback address @from if given (a
// client other than the probe's).
function connect(camera, from) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ port: camera.port, host: camera.hostname, localAddress: from }, () => resolve(socket));
    socket.once('error', reject);
  });
}

// Everything that arrives on @socket until it closes or @timeoutMs passes.
function rawReply(socket, timeoutMs = 3000) {
  return new Promise((resolve) => {
    const chunks = [];
    const timer = setTimeout(() => resolve({ bytes: Buffer.concat(chunks), closed: false }), timeoutMs);
    socket.on('data', (data) => chunks.push(data));
    socket.on('error', () => {});
    socket.once('close', () => { clearTimeout(timer); resolve({ bytes: Buffer.concat(chunks), closed: true }); });
  });
}

// A chunked HTTP request for @body, cut into chunks of @size bytes, with
// @extra header lines.
function chunkedRequest(camera, body, size, extra = '') {
  const data = Buffer.from(body, 'utf8');
  const parts = [];
  for (let at = 0; at < data.length; at += size) {
    const piece = data.subarray(at, at + size);
    parts.push(Buffer.from(`${piece.length.toString(16)};note=x\r\n`), piece, Buffer.from('\r\n'));
  }
  return Buffer.concat([Buffer.from(`POST ${camera.path} HTTP/1.1\r\nHost: x\r\n` +
    `Content-Type: application/soap+xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n${extra}\r\n`),
  ...parts, Buffer.from('0\r\nX-Trailer: done\r\n\r\n')]);
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

// The HTTP answers that arrive on @socket until @count have come, it closes
// or @timeoutMs passes: { answers: [{ status, headers, body }], closed }.
function answers(socket, { count = Infinity, timeoutMs = 3000 } = {}) {
  return new Promise((resolve) => {
    let buffer = Buffer.alloc(0);
    const found = [];
    let done = false;
    const finish = (closed) => {
      if (done)
        return;
      done = true;
      clearTimeout(timer);
      socket.removeAllListeners('data');
      resolve({ answers: found, closed });
    };
    const timer = setTimeout(() => finish(false), timeoutMs);
    socket.on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      for (let end; (end = buffer.indexOf('\r\n\r\n')) >= 0;) {
        const [statusLine, ...lines] = buffer.subarray(0, end).toString('latin1').split('\r\n');
        const headers = Object.fromEntries(lines.map((l) => [l.slice(0, l.indexOf(':')).toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]));
        const length = Number(headers['content-length'] || 0);
        if (buffer.length < end + 4 + length)
          break;
        found.push({ status: Number(statusLine.split(' ')[1]), headers, body: buffer.subarray(end + 4, end + 4 + length).toString('utf8') });
        if (length)
          schemaCheck.add('a request sent on a connection of its own', found[found.length - 1].body);
        buffer = buffer.subarray(end + 4 + length);
      }
      if (found.length >= count)
        finish(false);
    });
    socket.once('close', () => finish(true));
    socket.on('error', () => {});
  });
}

// Sends @bytes on a new connection and collects what comes back.
async function exchange(camera, bytes, options) {
  const socket = await connect(camera);
  const reply = answers(socket, options);
  socket.write(bytes);
  const result = await reply;
  socket.destroy();
  return result;
}

async function faultCodes(xml) {
  return faultOf(await parse(xml), xml).codes.map((c) => (c.uri === NS.error ? `ter:${c.local}` : c.local));
}

describe('the device service against hostile clients', () => {
  let camera;
  const viewer = { username: 'viewer', password: 'viewer-secret' };
  const operator = { username: 'op', password: 'op-secret' };
  before(async () => {
    // The viewer's line ends in blanks, which are not part of the password.
    camera = await startCamera({ users: { Operator: { [operator.username]: operator.password },
      User: { [viewer.username]: `${viewer.password}  ` } } });
    schemaCheck.record(camera.port);
  });
  after(async () => {
    schemaCheck.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  const admin = () => ({ username: camera.username, password: camera.password });

  const probe = () => probeWith(camera, token(admin()));

  describe('tokens', () => {
    const refused = {
      'a clear-text password': () => token({ ...admin(), type: PASSWORD_TEXT, text: camera.password }),
      'a password without a type': () => token({ ...admin(), type: undefined, text: camera.password }),
      'a password of an unknown type': () => token({ ...admin(), type: 'urn:x-rix:plain' }),
      'a token without a creation time': () => token({ ...admin(), created: null }),
      'a nonce of 30,000 bytes': () => token({ ...admin(), nonce: crypto.randomBytes(30000) }),
      'a nonce that is not Base64': () => token({ ...admin(), nonce: 'not base64!' }),
      'a creation time that is no date': () => token({ ...admin(), created: 'yesterday' }),
      'a digest of the wrong length': () => token({ ...admin(), text: Buffer.alloc(19).toString('base64') }),
    };
    for (const [name, header] of Object.entries(refused)) {
      it(`refuses ${name} as not authorized`, async () => {
        const { status, xml } = await post(camera, envelope('<tds:GetDeviceInformation/>', header()));
        assert.equal(status, 400, xml);
        assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:NotAuthorized']);
        await probe();
      });
    }

    it('takes a user whose line ends in blanks with the password before them', async () => {
      const { status, xml } = await post(camera, envelope('<tds:GetDeviceInformation/>', token(viewer)));
      assert.equal(status, 200, xml);
    });
  });

  describe('bodies', () => {
    const request = (body) => envelope(body, token(admin()));
    const withBytes = (bytes) => () => {
      const [before, after] = request('<tds:GetDeviceInformation/>@').split('@');
      return Buffer.concat([Buffer.from(before), Buffer.from(bytes), Buffer.from(after)]);
    };
    const cut = (at) => () => {
      const whole = request('<tds:GetDeviceInformation/>');
      return whole.slice(0, at < 0 ? whole.length + at : at);
    };
    const notWellFormed = {
      '"<<"': () => request('<<tds:GetDeviceInformation/>'),
      'a NUL byte': withBytes([0]),
      'a user name with "&#0;"': () => envelope('<tds:GetDeviceInformation/>', token({ ...admin(), username: `${camera.username}&#0;` })),
      'a control character': withBytes([1]),
      'an undeclared entity': () => request('<tds:GetDeviceInformation>&secret;</tds:GetDeviceInformation>'),
      'a document type declaration': () => request('<tds:GetDeviceInformation/>').replace('?>', '?><!DOCTYPE s:Envelope [<!ENTITY x "y">]>'),
      'an overlong UTF-8 sequence': withBytes([0xc0, 0xbc]),
      'a UTF-16 surrogate in UTF-8': withBytes([0xed, 0xa0, 0x80]),
      'a body cut in its XML declaration': cut(20),
      'a body cut in the security header': cut(400),
      'a body cut in the last end tag': cut(-5),
      'an end tag that does not match': () => request('<tds:GetDeviceInformation></tds:GetServices>'),
      'two root elements': () => request('<tds:GetDeviceInformation/>') + '<s:Envelope/>',
      'an attribute twice': () => request('<tds:GetDeviceInformation/>').replace('<s:Envelope ', '<s:Envelope xmlns:tds="urn:x" '),
      'an XML declaration of no XML version': () => request('<tds:GetDeviceInformation/>').replace('version="1.0"', 'version="0.9"'),
      'an XML declaration of another encoding': () => request('<tds:GetDeviceInformation/>').replace('UTF-8', 'ISO-8859-1'),
    };
    for (const [name, body] of Object.entries(notWellFormed)) {
      it(`answers ${name} at once as not well-formed`, async () => {
        const { status, xml } = await post(camera, body());
        assert.equal(status, 400, xml);
        assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:WellFormed']);
        await probe();
      });
    }

    it('answers a SOAP 1.1 envelope with VersionMismatch and the envelope it speaks', async () => {
      const { status, xml } = await post(camera, envelope('<tds:GetSystemDateAndTime/>', '', NS.envelope11));
      assert.equal(status, 500, xml);
      const tree = await parse(xml);
      assert.deepEqual(await faultCodes(xml), ['VersionMismatch']);
      const supported = child(child(child(tree, NS.envelope, 'Header'), NS.envelope, 'Upgrade'), NS.envelope, 'SupportedEnvelope');
      const [prefix, local] = supported.attributes.qname.split(':');
      assert.equal(local, 'Envelope');
      assert.equal(new RegExp(`xmlns:${prefix}="([^"]*)"`).exec(xml)[1], NS.envelope);
    });
  });

  describe('framing', () => {
    const time = (body, headers) => httpRequest(camera, envelope(body), headers);

    it('serves pipelined requests in order', async () => {
      const bodies = ['GetSystemDateAndTime', 'GetCapabilities', 'GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices'];
      const { answers: got } = await exchange(camera, Buffer.concat(bodies.map((b) => time(`<tds:${b}${b.includes('>') ? '>' : '/>'}`))), { count: 3 });
      assert.deepEqual(got.map((a) => a.status), [200, 200, 200]);
      assert.deepEqual(got.map((a) => /<tds:(\w+)Response/.exec(a.body)[1]), ['GetSystemDateAndTime', 'GetCapabilities', 'GetServices']);
    });

    it('keeps the connection of a well-framed request after its fault', async () => {
      const bodies = ['<tds:GetZoomLevel/>', '<tds:GetDeviceInformation/>', '<tds:GetSystemDateAndTime/>'];
      const { answers: got, closed } = await exchange(camera, Buffer.concat(bodies.map(time)), { count: 3 });
      assert.deepEqual(got.map((a) => a.status), [500, 400, 200]);
      assert.deepEqual(await faultCodes(got[1].body), ['Sender', 'ter:NotAuthorized']);
      assert.deepEqual(got.map((a) => a.headers.connection), ['keep-alive', 'keep-alive', 'keep-alive']);
      assert.ok(!closed);
    });

    it('answers a Content-Length short of the body with a fault and closes, without reading on', async () => {
      const bytes = time('<tds:GetSystemDateAndTime/>');
      const whole = bytes.toString('latin1');
      const length = Number(/Content-Length: (\d+)/.exec(whole)[1]);
      const { answers: got, closed } = await exchange(camera,
        Buffer.from(whole.replace(`Content-Length: ${length}`, `Content-Length: ${length - 20}`), 'latin1'));
      assert.equal(got.length, 1);
      assert.deepEqual(await faultCodes(got[0].body), ['Sender', 'ter:WellFormed']);
      assert.equal(got[0].headers.connection, 'close');
      assert.ok(closed);
    });

    it('sends 100 Continue before the body of a request that expects it', async () => {
      const bytes = httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>'), { Expect: '100-continue' });
      const split = bytes.indexOf('\r\n\r\n') + 4;
      const socket = await connect(camera);
      const first = await (async () => { const reply = answers(socket, { count: 1 }); socket.write(bytes.subarray(0, split)); return reply; })();
      assert.deepEqual(first.answers.map((a) => a.status), [100]);
      const second = answers(socket, { count: 1 });
      socket.write(bytes.subarray(split));
      assert.deepEqual((await second).answers.map((a) => a.status), [200]);
      socket.destroy();
    });

    const refusedFraming = {
      'a POST without Content-Length': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nHost: x\r\n\r\n`), 411],
      'two Content-Length headers': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nhello`), 400],
      'a request line that is not HTTP': [() => Buffer.from('HELLO\r\n\r\n'), 400],
      'a folded header line': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nContent-Length: 0\r\n folded\r\n\r\n`), 400],
      'a header of 10 KB': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nX-Pad: ${'x'.repeat(10240)}\r\n\r\n`), 431],
      // Header names are tokens: no blanks, no separators, no bytes past ASCII.
      'a header name with a blank': [() => time('<tds:GetSystemDateAndTime/>', { 'Content Type': 'text/plain' }), 400],
      'a blank before the colon': [() => time('<tds:GetSystemDateAndTime/>', { 'Transfer-Encoding ': 'chunked' }), 400],
      'a header name with a separator': [() => time('<tds:GetSystemDateAndTime/>', { 'Content-Type(x)': 'text/plain' }), 400],
      'a header name past ASCII': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nContent-L\u00e9ngth: 0\r\nContent-Length: 0\r\n\r\n`, 'latin1'), 400],
      'an empty header name': [() => time('<tds:GetSystemDateAndTime/>', { '': 'x' }), 400],
      // A chunked body is framed by its chunks alone.
      'a chunked body with a Content-Length': [() => chunkedRequest(camera, envelope('<tds:GetSystemDateAndTime/>'), 64, 'Content-Length: 10\r\n'), 400],
      'a chunked body from an HTTP/1.0 client': [() => Buffer.from(chunkedRequest(camera, envelope('<tds:GetSystemDateAndTime/>'), 64).toString('latin1').replace('HTTP/1.1', 'HTTP/1.0'), 'latin1'), 400],
      'a chunk size that is not hexadecimal': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n`), 400],
      'a chunk without its line end': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n0\r\n\r\n`), 400],
      'a transfer coding other than chunked': [() => Buffer.from(`POST ${camera.path} HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n`), 501],
      'a compressed body': [() => time('<tds:GetSystemDateAndTime/>', { 'Content-Encoding': 'gzip' }), 415],
      'a body of another media type': [() => time('<tds:GetSystemDateAndTime/>', { 'Content-Type': 'text/plain' }), 415],
      'a body in another character set': [() => time('<tds:GetSystemDateAndTime/>', { 'Content-Type': 'application/soap+xml; charset=utf-16' }), 415],
    };
    for (const [name, [bytes, status]] of Object.entries(refusedFraming)) {
      it(`refuses ${name} with ${status} and closes`, async () => {
        const { answers: got, closed } = await exchange(camera, bytes());
        assert.deepEqual(got.map((a) => a.status), [status]);
        assert.ok(closed);
        await probe();
      });
    }

    for (const method of ['HEAD', 'GET', 'DELETE', 'OPTIONS', 'PUT']) {
      it(`answers ${method} with 405, Allow: POST and no body, and closes`, async () => {
        const body = method === 'PUT' ? envelope('<tds:GetSystemDateAndTime/>') : '';
        const socket = await connect(camera);
        const reply = rawReply(socket);
        socket.write(`${method} ${camera.path} HTTP/1.1\r\nHost: x\r\nContent-Length: ${body.length}\r\n\r\n${body}`);
        const { bytes, closed } = await reply;
        const text = bytes.toString('latin1');
        assert.match(text, /^HTTP\/1\.1 405 /);
        assert.match(text, /\r\nAllow: POST\r\n/);
        assert.ok(text.endsWith('\r\n\r\n') && text.indexOf('\r\n\r\n') === text.length - 4, text);
        assert.ok(closed);
        await probe();
      });
    }

    it('takes look-alikes of the framing headers as headers of no meaning', async () => {
      // "_" is a token character: these are headers the service knows nothing
      // of, and gSOAP must not take them for the ones they resemble.
      const lookAlikes = { Content_Type: 'text/plain', Transfer_Encoding: 'chunked', Content_Encoding: 'gzip',
        Content_Length: '3', 'Content-Type': undefined };
      const bytes = Buffer.from(time('<tds:GetSystemDateAndTime/>', lookAlikes).toString('latin1')
        .replace('Content-Type: undefined\r\n', ''), 'latin1');
      const { answers: got } = await exchange(camera, bytes, { count: 1 });
      assert.deepEqual(got.map((a) => a.status), [200], got[0] && got[0].body);
      assert.match(got[0].body, /GetSystemDateAndTimeResponse/);
      await probe();
    });

    it('decodes chunked bodies, pipelined with others and sent a byte at a time', async () => {
      const date = envelope('<tds:GetSystemDateAndTime/>');
      const bytes = Buffer.concat([chunkedRequest(camera, date, 7), time('<tds:GetCapabilities/>'),
        chunkedRequest(camera, envelope('<tds:GetDeviceInformation/>', token(admin())), 100)]);
      const { answers: got } = await exchange(camera, bytes, { count: 3 });
      assert.deepEqual(got.map((a) => a.status), [200, 200, 200]);
      assert.deepEqual(got.map((a) => /<tds:(\w+)Response/.exec(a.body)[1]), ['GetSystemDateAndTime', 'GetCapabilities', 'GetDeviceInformation']);

      const socket = await connect(camera);
      const reply = answers(socket, { count: 1, timeoutMs: 5000 });
      const slow = chunkedRequest(camera, date, 50);
      for (let at = 0; at < slow.length; at += 16) {
        socket.write(slow.subarray(at, at + 16));
        await sleep(1);
      }
      assert.deepEqual((await reply).answers.map((a) => a.status), [200]);
      socket.destroy();
    });

    it('answers a chunked body past the size limit as not well-formed, and one too slow with 408', async () => {
      const big = envelope(`<tds:GetSystemDateAndTime>${'x'.repeat(100000)}</tds:GetSystemDateAndTime>`);
      const { answers: got, closed } = await exchange(camera, chunkedRequest(camera, big, 4096));
      assert.deepEqual(got.map((a) => a.status), [400]);
      assert.deepEqual(await faultCodes(got[0].body), ['Sender', 'ter:WellFormed']);
      assert.ok(closed);

      const socket = await connect(camera);
      const reply = answers(socket, { count: 1, timeoutMs: 8000 });
      // Chunks keep coming, the request never ends: its deadline ends it.
      socket.write(`POST ${camera.path} HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n`);
      const ticker = setInterval(() => socket.write('1\r\n \r\n'), 200);
      await probe();
      const { answers: timedOut } = await reply;
      clearInterval(ticker);
      assert.deepEqual(timedOut.map((a) => a.status), [408]);
      socket.destroy();
    });

    it('answers a nil where a value is required as the client\'s fault', async () => {
      const { status, xml } = await post(camera, envelope('<tds:GetServices><tds:IncludeCapability ' +
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"/></tds:GetServices>'));
      assert.equal(status, 400, xml);
      assert.deepEqual((await faultCodes(xml))[0], 'Sender');
      await probe();
    });

    it('answers a body past the size limit as not well-formed', async () => {
      const { status, xml } = await post(camera, envelope(`<tds:GetSystemDateAndTime>${'x'.repeat(100000)}</tds:GetSystemDateAndTime>`));
      assert.equal(status, 400);
      assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:WellFormed']);
    });
  });

  it('answers GetDeviceInformation with a failed action naming a parameter the camera lacks', async () => {
    await camera.setScenario(camera.originalScenario.replace(/^root\.Properties\.System\.HardwareID=.*\n/m, ''));
    try {
      const { status, xml } = await post(camera, envelope('<tds:GetDeviceInformation/>', token(admin())));
      assert.equal(status, 500, xml);
      assert.deepEqual(await faultCodes(xml), ['Receiver', 'ter:Action']);
      assert.match(xml, /root\.Properties\.System\.HardwareID/);
    } finally {
      await camera.setScenario(camera.originalScenario);
    }
    await probe();
  });

  describe('access classes', () => {
    const operations = {
      'reading system information': ['<tds:GetDeviceInformation/>', 'viewer'],
      'switching a relay': ['<tds:SetRelayOutputState><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
        '<tds:LogicalState>inactive</tds:LogicalState></tds:SetRelayOutputState>', 'operator'],
      'changing relay settings': ['<tds:SetRelayOutputSettings><tds:RelayOutputToken>1</tds:RelayOutputToken>' +
        '<tds:Properties><tt:Mode>Bistable</tt:Mode><tt:DelayTime>PT5S</tt:DelayTime><tt:IdleState>open</tt:IdleState>' +
        '</tds:Properties></tds:SetRelayOutputSettings>', 'admin'],
      'configuring digital inputs': ['<tmd:SetDigitalInputConfigurations><tmd:DigitalInputs token="0" IdleState="closed"/>' +
        '</tmd:SetDigitalInputConfigurations>', 'admin'],
    };
    const levels = ['viewer', 'operator', 'admin'];
    for (const [name, [body, lowest]] of Object.entries(operations)) {
      it(`allows ${name} from ${lowest} up and refuses it below`, async () => {
        const users = { viewer, operator, admin: admin() };
        for (const level of levels) {
          const { status, xml } = await post(camera, envelope(body, token(users[level])));
          if (levels.indexOf(level) >= levels.indexOf(lowest)) {
            assert.equal(status, 200, `${level}: ${xml}`);
          } else {
            assert.equal(status, 400, `${level}: ${xml}`);
            assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:NotAuthorized']);
          }
        }
      });
    }
  });

  describe('relay settings', () => {
    const settings = (relay, mode, delay, idle = 'open') => envelope('<tds:SetRelayOutputSettings>' +
      `<tds:RelayOutputToken>${relay}</tds:RelayOutputToken><tds:Properties><tt:Mode>${mode}</tt:Mode>` +
      `<tt:DelayTime>${delay}</tt:DelayTime><tt:IdleState>${idle}</tt:IdleState></tds:Properties>` +
      '</tds:SetRelayOutputSettings>', token(admin()));
    const relays = async () => (await post(camera, envelope('<tds:GetRelayOutputs/>', token(admin())))).xml
      .replace(/<SOAP-ENV:Header>.*<\/SOAP-ENV:Header>/, '');
    const refused = {
      'a bistable relay with no delay': ['1', 'Bistable', 'PT0S', 'ter:ModeError'],
      'a delay past 10000 seconds': ['1', 'Monostable', 'PT10001S', 'ter:ModeError'],
      'a delay of a year': ['1', 'Monostable', 'P1Y', 'ter:ModeError'],
      'a delay that is no duration': ['1', 'Monostable', 'soon', 'ter:ModeError'],
      'the token of an input': ['0', 'Monostable', 'PT5S', 'ter:RelayToken'],
      'an unknown token': ['7', 'Monostable', 'PT5S', 'ter:RelayToken'],
    };
    for (const [name, [relay, mode, delay, subcode]] of Object.entries(refused)) {
      it(`refuses ${name} and changes nothing`, async () => {
        const before = await relays();
        const { status, xml } = await post(camera, settings(relay, mode, delay, 'closed'));
        assert.equal(status, 400, xml);
        assert.deepEqual(await faultCodes(xml), ['Sender', 'ter:InvalidArgVal', subcode]);
        assert.equal(await relays(), before);
        assert.deepEqual(await camera.relayChanges(), []);
      });
    }

    // The camera's own failures are answered as such for a relay's token,
    // and still as the client's for a token that names no relay.
    const state = (relay) => envelope('<tds:SetRelayOutputState>' +
      `<tds:RelayOutputToken>${relay}</tds:RelayOutputToken><tds:LogicalState>active</tds:LogicalState>` +
      '</tds:SetRelayOutputState>', token(admin()));
    const options = (relay) => envelope('<tmd:GetRelayOutputOptions>' +
      `<tmd:RelayOutputToken>${relay}</tmd:RelayOutputToken></tmd:GetRelayOutputOptions>`, token(admin()));
    async function expectAnswers(cases) {
      for (const [name, body, status, codes] of cases) {
        const { status: got, xml } = await post(camera, body);
        assert.equal(got, status, `${name}: ${xml}`);
        assert.deepEqual(await faultCodes(xml), codes, name);
      }
    }
    const unknownToken = ['Sender', 'ter:InvalidArgVal', 'ter:RelayToken'];
    const actionFailed = ['Receiver', 'ter:Action'];
    const withScenario = async (scenario, run) => {
      await camera.setScenario(scenario);
      try {
        await run();
      } finally {
        await camera.setScenario(camera.originalScenario);
      }
      await probe();
    };
    const absent = (service) => camera.originalScenario.replace(/^absent=.*$/m, `absent=${service}`);

    it('answers a failing I/O control service as the camera\'s fault', () => withScenario(
      absent('com.zorv.IOControl.State'), () => expectAnswers([
        ['switching relay 1', state('1'), 500, actionFailed],
        ['switching what is no relay', state('7'), 400, unknownToken],
        ['new settings for relay 1', settings('1', 'Monostable', 'PT5S'), 500, actionFailed],
      ])));

    it('answers a failing parameter service as the camera\'s fault', () => withScenario(
      absent('com.zorv.PolicyKitKorvel'), () => expectAnswers([
        ['switching relay 1', state('1'), 500, actionFailed],
        ['new settings for relay 1', settings('1', 'Monostable', 'PT5S'), 500, actionFailed],
        ['the options of relay 1', options('1'), 500, actionFailed],
      ])));

    it('leaves what was written before a refused write', () => withScenario(
      camera.originalScenario.replace(/^(\[read-only-parameters\]\nnames=.*)$/m, '$1root.IOPort.I1.Output.Mode;'),
      async () => {
        await expectAnswers([['new settings for relay 1', settings('1', 'Monostable', 'PT7S', 'closed'), 500,
          actionFailed]]);
        const written = (await relays()).match(
          /<tt:Mode>(\w+)<\/tt:Mode><tt:DelayTime>(\w+)<\/tt:DelayTime><tt:IdleState>(\w+)<\/tt:IdleState>/);
        assert.deepEqual(written?.slice(1), ['Bistable', 'PT7S', 'closed']);
        assert.deepEqual(await camera.relayChanges(), []);
      }));
  });

  describe('clients that hold connections', () => {
    // Runs @attack (which returns a function that ends it) and probes three
    // times while it runs.
    async function whileAttacked(attack) {
      const stop = await attack();
      try {
        for (let i = 0; i < 3; i++) {
          await probe();
          await sleep(300);
        }
      } finally {
        await stop();
      }
    }

    it('serves others while 16 clients send a byte every half second', async () => {
      const sockets = await Promise.all(Array.from({ length: 16 }, () => connect(camera)));
      const bytes = httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>'));
      const outcomes = sockets.map((s) => answers(s, { count: 1, timeoutMs: 8000 }));
      let sent = 0;
      const ticker = setInterval(() => {
        for (const s of sockets)
          s.write(bytes.subarray(sent, sent + 1));
        sent++;
      }, 500);
      await whileAttacked(async () => () => {});
      // The deadline of a whole request ends each of them.
      const ended = await Promise.all(outcomes);
      clearInterval(ticker);
      for (const { answers: got } of ended)
        assert.deepEqual(got.map((a) => a.status), [408]);
      sockets.forEach((s) => s.destroy());
    });

    it('serves others while truncated requests arrive ten a second', async () => {
      const opened = [];
      await whileAttacked(async () => {
        const timer = setInterval(async () => {
          const socket = await connect(camera);
          opened.push(socket);
          socket.on('error', () => {});
          socket.write(httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>')).subarray(0, -30));
        }, 100);
        return async () => clearInterval(timer);
      });
      opened.forEach((s) => s.destroy());
    });

    it('serves others while 16 clients pipeline requests and read no answer', async () => {
      const sockets = await Promise.all(Array.from({ length: 16 }, () => connect(camera)));
      const many = Buffer.concat(Array.from({ length: 2000 }, () => httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>'))));
      for (const s of sockets) {
        s.on('error', () => {});
        s.pause();
        s.write(many);
      }
      await whileAttacked(async () => () => {});
      sockets.forEach((s) => s.destroy());
    });

    it('serves others while 100 connections stay idle', async () => {
      const sockets = await Promise.all(Array.from({ length: 100 }, () => connect(camera)));
      sockets.forEach((s) => s.on('error', () => {}));
      await whileAttacked(async () => () => {});
      sockets.forEach((s) => s.destroy());
    });
  });

  describe('fair connections', () => {
    const SLOTS = 256;
    const PER_CLIENT = 32;
    const attacker = '127.0.0.2';

    // Runs @attack (which resolves with a function that ends it) and probes
    // every 100 ms for @ms meanwhile; the latencies' p50 and p95, and the
    // daemon's resident memory before, at the end of the attack and a moment
    // after it, go to the test's diagnostics.
    async function probesDuring(t, ms, attack) {
      const pid = camera.daemon.pid;
      const memory = [residentKiB(pid)];
      const latencies = [];
      const stop = await attack();
      try {
        for (const end = Date.now() + ms; Date.now() < end;) {
          latencies.push(await probe());
          await sleep(100);
        }
        memory.push(residentKiB(pid));
      } finally {
        stop();
      }
      await sleep(500);
      memory.push(residentKiB(pid));
      latencies.sort((a, b) => a - b);
      const p95 = percentile(latencies, 0.95);
      t.diagnostic(`probes: ${latencies.length}, p50 ${percentile(latencies, 0.5)} ms, p95 ${p95} ms; ` +
        `resident ${memory[0]} KiB before, ${memory[1]} KiB at the end, ${memory[2]} KiB after`);
      assert.ok(p95 < PROBE_LIMIT_MS, `p95 ${p95} ms`);
    }

    // @count connections from the attacker's address, each started by
    // @begin(socket), opened again by @again whenever one is closed, until
    // the returned function stops them.
    async function hold(count, begin, again = true) {
      const sockets = new Set();
      let stopped = false;
      const open = async () => {
        if (stopped)
          return;
        const socket = await connect(camera, attacker).catch(() => null);
        if (!socket)
          return;
        sockets.add(socket);
        socket.on('error', () => {});
        socket.once('close', () => { sockets.delete(socket); if (again) setTimeout(open, 10); });
        begin(socket);
      };
      await Promise.all(Array.from({ length: count }, open));
      return { sockets, stop: () => { stopped = true; for (const s of sockets) s.destroy(); } };
    }

    it('serves a new client while one holds every slot idle, reconnecting', async (t) => {
      await probesDuring(t, 4000, async () => (await hold(SLOTS, () => {})).stop);
    });

    it('serves a new client while one trickles a byte a second on every slot', async (t) => {
      const bytes = httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>'));
      await probesDuring(t, 6000, async () => {
        const sent = new Map();
        const attack = await hold(SLOTS, (socket) => sent.set(socket, 0));
        const ticker = setInterval(() => {
          for (const socket of attack.sockets) {
            const at = sent.get(socket) || 0;
            socket.write(bytes.subarray(at, at + 1));
            sent.set(socket, at + 1);
          }
        }, 1000);
        return () => { clearInterval(ticker); attack.stop(); };
      });
    });

    it('serves a new client while one pipelines on every slot and reads no answer', async (t) => {
      const many = Buffer.concat(Array.from({ length: 2000 }, () => httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>'))));
      await probesDuring(t, 6000, async () => (await hold(SLOTS, (socket) => { socket.pause(); socket.write(many); })).stop);
    });

    it('caps the connections of one address, and answers 503 when none of them is idle', async () => {
      // Each holds a request begun: a request in progress is never closed
      // to make room.
      const begun = await hold(PER_CLIENT, (socket) => socket.write('POST /onvif/device_service HTTP/1.1\r\n'), false);
      const outcomes = [...begun.sockets].map((socket) => answers(socket, { count: 1, timeoutMs: 8000 }));
      try {
        const socket = await connect(camera, attacker);
        const { answers: got, closed } = await (async () => {
          const reply = answers(socket, { timeoutMs: 3000 });
          socket.write(httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>')));
          return reply;
        })();
        assert.deepEqual(got.map((a) => a.status), [503]);
        assert.ok(closed);
        await probe();
        // They end at their deadline, as they would have without the others.
        for (const { answers: ended } of await Promise.all(outcomes))
          assert.deepEqual(ended.map((a) => a.status), [408]);
      } finally {
        begun.stop();
      }
    });

    it('closes the oldest idle connection when every slot is taken', async () => {
      // Eight addresses with their share of idle connections each fill every slot.
      const sockets = [];
      for (let client = 2; client < 2 + SLOTS / PER_CLIENT; client++)
        for (let i = 0; i < PER_CLIENT; i++)
          sockets.push(await connect(camera, `127.0.0.${client}`));
      const closed = sockets.map((socket) => new Promise((resolve) => {
        socket.on('error', () => {});
        socket.once('close', () => resolve(true));
        setTimeout(() => resolve(false), 1000);
      }));
      try {
        await probe();
        assert.equal(await closed[0], true, 'the oldest idle connection is closed');
        assert.equal(await closed[sockets.length - 1], false, 'the newest stays');
      } finally {
        sockets.forEach((s) => s.destroy());
      }
    });
  });
});

describe('the connection limit of one client address', () => {
  it('is the one --client-connections sets', async () => {
    const camera = await startCamera({ args: ['--client-connections', '4'] });
    try {
      const held = [];
      for (let i = 0; i < 4; i++) {
        const socket = await connect(camera, '127.0.0.2');
        socket.on('error', () => {});
        socket.write('POST /onvif/device_service HTTP/1.1\r\n');
        held.push(socket);
      }
      await sleep(200);
      const { answers: got } = await exchange(camera, httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>')));
      assert.deepEqual(got.map((a) => a.status), [200], 'another address is served');
      const socket = await connect(camera, '127.0.0.2');
      const refused = answers(socket);
      socket.write(httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>')));
      assert.deepEqual((await refused).answers.map((a) => a.status), [503]);
      socket.destroy();
      held.forEach((s) => s.destroy());
    } finally {
      assert.deepEqual(await camera.stop(), { code: 0, signal: null });
    }
  });

  for (const value of ['0', '257', 'all']) {
    it(`refuses --client-connections ${value} with status 2`, async () => {
      const daemon = spawn(process.env.RIX_DEVICE_SERVICE, ['--config', '/nonexistent', '--client-connections', value],
        { stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      daemon.stderr.on('data', (data) => { stderr += data; });
      const code = await new Promise((resolve) => daemon.on('exit', resolve));
      assert.equal(code, 2, stderr);
      assert.match(stderr, /rix-device-service: .*(--client-connections takes 1 to 256|Cannot parse integer)/);
    });
  }
});

describe('a request held up by a slow camera service', () => {
  it('holds up no client on another connection', async () => {
    const run = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-slow-'));
    const scenario = path.join(run, 'camera.conf');
    fs.writeFileSync(scenario, `${fs.readFileSync(process.env.RIX_CAMERA_SCENARIO, 'utf8')}\n[slow-methods]\n` +
      'com.zorv.PolicyKitKorvel.GetParameters=2000\n');
    // Two request threads for four connections: one of the others is
    // watched by the thread that waits for the camera.
    const camera = await startCamera({ scenario, args: ['--threads', '2'] });
    const sockets = [];
    try {
      for (let i = 0; i < 4; i++)
        sockets.push(await connect(camera));
      const admin = { username: camera.username, password: camera.password };
      const slow = answers(sockets[0], { count: 1, timeoutMs: 10000 });
      sockets[0].write(httpRequest(camera, envelope('<tds:GetDeviceInformation/>', token(admin))));
      await sleep(100);
      const quick = await Promise.all(sockets.slice(1).map(async (socket) => {
        const got = answers(socket, { count: 1 });
        const sent = Date.now();
        socket.write(httpRequest(camera, envelope('<tds:GetSystemDateAndTime/>')));
        return { statuses: (await got).answers.map((a) => a.status), ms: Date.now() - sent };
      }));
      for (const { statuses, ms } of quick) {
        assert.deepEqual(statuses, [200]);
        assert.ok(ms < 1000, `answered after ${ms} ms, while another request waited for the camera`);
      }
      assert.equal((await slow).answers.length, 1, 'the slow request is answered too');
    } finally {
      sockets.forEach((s) => s.destroy());
      assert.deepEqual(await camera.stop(), { code: 0, signal: null });
      fs.rmSync(run, { recursive: true, force: true });
    }
  });
});

describe('the users file', () => {
  const run = fs.mkdtempSync(path.join(os.tmpdir(), 'rix-users-'));
  after(() => fs.rmSync(run, { recursive: true, force: true }));

  // Starts the daemon on @text as its users file; resolves with its exit
  // status and what it wrote to stderr.
  function startWith(text, mode = 0o600) {
    const file = path.join(run, 'users.conf');
    fs.writeFileSync(file, text);
    fs.chmodSync(file, mode);
    return new Promise((resolve) => {
      const daemon = spawn(process.env.RIX_DEVICE_SERVICE, ['--config', file, '--root', run],
        { env: { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: 'unix:path=/nonexistent' }, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      daemon.stderr.on('data', (data) => { stderr += data; });
      daemon.on('exit', (code) => resolve({ code, stderr, file }));
    });
  }

  const faults = {
    'a backslash that is no escape': ['[Administrator]\nadmin=a\\qb\n', 0o600, /users\.conf:2: a backslash .* admin/],
    'a user twice': ['[Administrator]\nadmin=one\n[User]\nadmin=two\n', 0o600, /users\.conf:4: a second entry for admin/],
    'a group that is no user level': ['[users]\nadmin=secret\n', 0o600, /users\.conf:1: unknown user level/],
    'a line that is no entry': ['[Operator]\n# fine\njust words\n', 0o600, /users\.conf:3: not a group/],
    'a user without a password': ['[User]\nviewer=  \n', 0o600, /users\.conf:2: no password for viewer/],
    'no user at all': ['# nobody\n[User]\n', 0o600, /users\.conf: no user/],
    'a file that others may read': ['[Administrator]\nadmin=secret\n', 0o644, /users\.conf: .*others.*chmod 600/],
  };
  for (const [name, [text, mode, message]] of Object.entries(faults)) {
    it(`refuses ${name}, naming file and line`, async () => {
      const { code, stderr } = await startWith(text, mode);
      assert.equal(code, 1, stderr);
      assert.match(stderr, message);
      assert.doesNotMatch(stderr, /CRITICAL|bus/);
    });
  }
});

describe('the system bus going away', () => {
  it('stops the daemon in order with status 75, for its supervisor to restart it', async () => {
    const camera = await startCamera();
    const bus = camera.children[0];
    const exited = new Promise((resolve) => camera.daemon.once('exit', (code, signal) => resolve({ code, signal })));
    bus.kill('SIGTERM');
    assert.deepEqual(await exited, { code: 75, signal: null });
    assert.deepEqual(await camera.stop(), { code: 75, signal: null });
    assert.deepEqual(camera.registryLeft, []);
  });
});
