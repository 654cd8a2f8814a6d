// SPDX-License-Identifier: MIT
// Every answer that a test file's clients receive from the daemon, checked
// against the official ONVIF schemas (check_answers.py) when the file's
// tests are done. The answers are read off Node's HTTP client, which all the
// clients send their requests through, without changing what they get; a
// test that speaks HTTP on a socket of its own adds its answers itself.
'use strict';

const assert = require('node:assert/strict');
const http = require('node:http');
const https = require('node:https');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const recorded = [];

let ports = [];

// Wraps @module's request function so that the answers to requests sent
// to the daemon are recorded.
function recordAnswers(module) {
  const request = module.request;
  module.request = function recordingRequest(...args) {
    const outgoing = request.apply(this, args);
    const sent = [];
    const write = outgoing.write;
    outgoing.write = function recordingWrite(chunk, ...rest) {
      if (chunk)
        sent.push(Buffer.from(chunk));
      return write.call(this, chunk, ...rest);
    };
    const end = outgoing.end;
    outgoing.end = function recordingEnd(chunk, ...rest) {
      if (chunk && typeof chunk !== 'function')
        sent.push(Buffer.from(chunk));
      return end.call(this, chunk, ...rest);
    };
    outgoing.on('response', (response) => {
      if (!ports.some((port) => outgoing.getHeader('host') === `127.0.0.1:${port}`))
        return;
      const chunks = [];
      // A client may have set an encoding: the chunks are texts then.
      response.on('data', (chunk) => chunks.push(Buffer.from(chunk)));
      response.on('end', () => recorded.push({
        request: requestName(Buffer.concat(sent).toString('utf8')),
        answer: Buffer.concat(chunks).toString('utf8'),
      }));
    });
    return outgoing;
  };
}
recordAnswers(http);
recordAnswers(https);

// The request's body element, to name the answer by.
function requestName(text) {
  const body = /<(?:[\w.-]+:)?Body\b[^>]*>\s*<([\w.:-]+)/.exec(text);
  return body ? body[1] : `${text.slice(0, 60)}...`;
}

// Records the answers of the daemon on @daemonPorts (its HTTP and HTTPS
// ports) from now on.
function record(...daemonPorts) {
  ports = daemonPorts;
}

// Records an answer that a test read off a connection of its own.
function add(request, answer) {
  recorded.push({ request, answer });
}

// Fails unless the answers recorded since the last call are there and all
// validate.
function assertValid() {
  const checked = recorded.splice(0);
  assert.ok(checked.length > 0, 'no answer of the daemon was recorded');
  const result = spawnSync(process.env.RIX_SCHEMA_PYTHON,
    [path.join(__dirname, 'check_answers.py'), process.env.RIX_ONVIF_SCHEMAS],
    { input: JSON.stringify(checked), encoding: 'utf8', maxBuffer: 64 << 20 });
  if (result.status !== 0 && result.status !== 1)
    throw new Error(`check_answers.py failed (status ${result.status}): ${result.stderr}`);
  assert.deepEqual(result.stdout.split('\n').filter((line) => line), [],
    `of ${checked.length} answers, these do not validate against the ONVIF schemas`);
}

module.exports = { record, add, assertValid };
