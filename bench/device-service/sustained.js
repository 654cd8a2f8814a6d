// SPDX-License-Identifier: MIT
// Sustained load on rix-device-service: GetDeviceInformation, each request
// with a fresh UsernameToken (so every one takes a place in the replay
// store), from 8 keep-alive clients for RIX_SUSTAINED_SECONDS (default 600).
// Prints requests per second over the first and the last window of
// RIX_SUSTAINED_WINDOW seconds (default 30), each also as a ratio against
// the bare gSOAP server measured just before (at the start) and just after
// (at the end), so that a machine busier at one end than at the other does
// not pass for a change of the daemon; and the daemon's resident memory
// after the first window and at the end. Figures only: nothing here passes
// or fails. Run as tools/bench runs load.js, with the same variables.
'use strict';

const fs = require('node:fs');
const http = require('node:http');

const { startCamera } = require('../../examples/device-service/harness/camera');
const { startBare } = require('./bare_server');
const { envelope, security } = require('../../tests/interop/soap');

const seconds = Number(process.env.RIX_SUSTAINED_SECONDS || 600);
const windowSeconds = Math.min(seconds / 3, Number(process.env.RIX_SUSTAINED_WINDOW || 30));
const baselineSeconds = Math.min(windowSeconds, 5);
const clients = 8;

function residentKiB(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

// @clients keep-alive clients sending @payload() to @server for @duration
// seconds; resolves with { rps, failures }.
async function load(server, payload, duration) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  let answers = 0;
  let failures = 0;
  const end = Date.now() + duration * 1000;
  const one = () => new Promise((resolve) => {
    const body = Buffer.from(payload());
    const request = http.request({
      hostname: server.hostname, port: server.port, path: server.path, method: 'POST', agent,
      headers: { 'Content-Type': 'application/soap+xml; charset=utf-8', 'Content-Length': body.length },
    }, (response) => {
      if (response.statusCode !== 200)
        failures++;
      response.resume();
      response.on('end', () => {
        answers++;
        resolve();
      });
    });
    request.on('error', () => {
      failures++;
      resolve();
    });
    request.end(body);
  });
  const started = Date.now();
  await Promise.all(Array.from({ length: clients }, async () => {
    while (Date.now() < end)
      await one();
  }));
  agent.destroy();
  return { rps: answers / ((Date.now() - started) / 1000), failures };
}

(async () => {
  const camera = await startCamera();
  const bare = await startBare();
  const payload = () => envelope('<tds:GetDeviceInformation/>', security({ username: camera.username, password: camera.password }));
  try {
    const bareStart = await load(bare, payload, baselineSeconds);
    const first = await load(camera, payload, windowSeconds);
    const residentStart = residentKiB(camera.daemon.pid);
    const middle = await load(camera, payload, seconds - 2 * windowSeconds);
    const last = await load(camera, payload, windowSeconds);
    const residentEnd = residentKiB(camera.daemon.pid);
    const bareEnd = await load(bare, payload, baselineSeconds);
    const failures = first.failures + middle.failures + last.failures;
    console.log(`GetDeviceInformation, ${clients} clients, ${seconds} s of load, ${failures} failed:`);
    console.log(`  rix-device-service requests/s, first ${windowSeconds} s ${first.rps.toFixed(0)}, ` +
      `last ${windowSeconds} s ${last.rps.toFixed(0)}, ratio end / start ${(last.rps / first.rps).toFixed(3)}`);
    console.log(`  bare gSOAP server requests/s, before ${bareStart.rps.toFixed(0)}, after ${bareEnd.rps.toFixed(0)}`);
    const startRatio = first.rps / bareStart.rps;
    const endRatio = last.rps / bareEnd.rps;
    console.log(`  daemon / bare, start ${startRatio.toFixed(3)}, end ${endRatio.toFixed(3)}, ratio end / start ${(endRatio / startRatio).toFixed(3)}`);
    console.log(`  resident memory after the first window ${residentStart} KiB, at the end ${residentEnd} KiB, ` +
      `ratio ${(residentEnd / residentStart).toFixed(3)}`);
  } finally {
    bare.child.kill('SIGTERM');
    await camera.stop();
  }
})();
