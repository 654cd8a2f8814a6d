// Sustained load on rix-device-service: GetDeviceInformation, each request
// with a fresh UsernameToken (so every one takes a place in the replay
// store), from 8 keep-alive clients for RIX_SUSTAINED_SECONDS (default 600).
// Prints requests per second over the first and the last window of
// RIX_SUSTAINED_WINDOW seconds (default 30) and the daemon's resident memory
// at the start and the end, and their ratios end / start. Figures only:
// nothing here passes or fails.
'use strict';

const fs = require('node:fs');
const http = require('node:http');

const { startCamera } = require('../../examples/device-service/camera');
const { envelope, security } = require('../../tests/interop/soap');

const seconds = Number(process.env.RIX_SUSTAINED_SECONDS || 600);
const windowSeconds = Math.min(seconds / 2, Number(process.env.RIX_SUSTAINED_WINDOW || 30));
const clients = 8;

function residentKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

(async () => {
  const camera = await startCamera();
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  const payload = () => Buffer.from(envelope('<tds:GetDeviceInformation/>',
    security({ username: camera.username, password: camera.password })));
  const completions = []; // ms since the start, one per answer
  let failures = 0;
  const started = Date.now();
  const end = started + seconds * 1000;
  const one = () => new Promise((resolve) => {
    const body = payload();
    const request = http.request({
      hostname: camera.hostname, port: camera.port, path: camera.path, method: 'POST', agent,
      headers: { 'Content-Type': 'application/soap+xml; charset=utf-8', 'Content-Length': body.length },
    }, (response) => {
      if (response.statusCode !== 200)
        failures++;
      response.resume();
      response.on('end', () => {
        completions.push(Date.now() - started);
        resolve();
      });
    });
    request.on('error', () => {
      failures++;
      resolve();
    });
    request.end(body);
  });
  let residentStart;
  const sampler = setTimeout(() => { residentStart = residentKiB(camera.daemon.pid); }, windowSeconds * 1000);
  try {
    await Promise.all(Array.from({ length: clients }, async () => {
      while (Date.now() < end)
        await one();
    }));
    const residentEnd = residentKiB(camera.daemon.pid);
    clearTimeout(sampler);
    const total = (Date.now() - started) / 1000;
    const rate = (from, to) => completions.filter((t) => t >= from * 1000 && t < to * 1000).length / (to - from);
    const first = rate(0, windowSeconds);
    const last = rate(total - windowSeconds, total);
    console.log(`GetDeviceInformation, ${clients} clients, ${total.toFixed(0)} s, ${completions.length} answers, ${failures} failed:`);
    console.log(`  requests/s, first ${windowSeconds} s ${first.toFixed(0)}, last ${windowSeconds} s ${last.toFixed(0)}, ratio ${(last / first).toFixed(3)}`);
    console.log(`  resident memory after ${windowSeconds} s ${residentStart} KiB, at the end ${residentEnd} KiB, ratio ${(residentEnd / residentStart).toFixed(3)}`);
  } finally {
    agent.destroy();
    await camera.stop();
  }
})();
