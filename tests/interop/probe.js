// SPDX-License-Identifier: MIT
// What the hostile tests watch the service with while they attack it: a
// probe from another client, GetDeviceInformation, that must be answered
// within a second, and the service's resident memory.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');

const { envelope, post } = require('./soap');

const PROBE_LIMIT_MS = 1000;

// GetDeviceInformation to @camera with the SOAP header @header, answered
// within the limit; resolves with its latency in milliseconds.
async function probe(camera, header) {
  const started = Date.now();
  let timer;
  const limit = new Promise((resolve) => { timer = setTimeout(() => resolve(null), PROBE_LIMIT_MS); });
  const answer = await Promise.race([post(camera, envelope('<tds:GetDeviceInformation/>', header)), limit]);
  clearTimeout(timer);
  assert.ok(answer, `no answer to the probe within ${PROBE_LIMIT_MS} ms`);
  assert.equal(answer.status, 200, answer.xml);
  return Date.now() - started;
}

function residentKiB(pid) {
  return Number(/VmRSS:\s*(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

module.exports = { PROBE_LIMIT_MS, probe, residentKiB };
