// Load figures of rix-device-service: requests per second and latency
// percentiles of an operation that the library answers and of a fault
// answer, with 1 and 8 concurrent keep-alive clients on loopback, each as a
// ratio against a bare gSOAP server of the same skeleton that answers with
// a constant record (so the ratio is the cost of the library, the camera's
// services and the security check per request). Bounded: every run lasts
// RIX_LOAD_SECONDS (default 2) seconds.
//
// The operations, each with a fresh UsernameToken per request:
// GetRelayOutputs (the relays' options, then each relay's direction and
// three settings read on the simulated camera) and GetDeviceInformation
// (five parameter reads); the fault is an unknown operation. Both servers
// get the same requests.
'use strict';

const http = require('node:http');
const { spawn } = require('node:child_process');
const readline = require('node:readline');

const { startCamera } = require('../../examples/device-service/camera');
const { envelope, security } = require('../../tests/interop/soap');

const seconds = Number(process.env.RIX_LOAD_SECONDS || 2);

async function startBare() {
  const child = spawn(process.env.RIX_BARE_SERVER, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).once('line', resolve);
    child.once('exit', () => reject(new Error('bare-device-server ended')));
  });
  const url = new URL(line.slice(6));
  return { child, hostname: url.hostname, port: Number(url.port), path: url.pathname };
}

// @clients keep-alive connections each sending @payload() in turn for the
// run's time; resolves with requests per second and latencies in ms.
async function run(server, payload, clients) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  const latencies = [];
  const end = Date.now() + seconds * 1000;
  const one = () => new Promise((resolve, reject) => {
    const body = Buffer.from(payload());
    const start = process.hrtime.bigint();
    const request = http.request({
      hostname: server.hostname, port: server.port, path: server.path, method: 'POST', agent,
      headers: { 'Content-Type': 'application/soap+xml; charset=utf-8', 'Content-Length': body.length },
    }, (response) => {
      response.resume();
      response.on('end', () => {
        latencies.push(Number(process.hrtime.bigint() - start) / 1e6);
        resolve();
      });
    });
    request.on('error', reject);
    request.end(body);
  });
  const loop = async () => {
    while (Date.now() < end)
      await one();
  };
  const started = Date.now();
  await Promise.all(Array.from({ length: clients }, loop));
  const elapsed = (Date.now() - started) / 1000;
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (p) => latencies[Math.min(latencies.length - 1, Math.floor(latencies.length * p))];
  return { rps: latencies.length / elapsed, p50: at(0.5), p90: at(0.9), p99: at(0.99) };
}

(async () => {
  const camera = await startCamera();
  const bare = await startBare();
  const token = () => security({ username: camera.username, password: camera.password });
  const cases = [
    ['GetRelayOutputs', () => envelope('<tds:GetRelayOutputs/>', token())],
    ['GetDeviceInformation', () => envelope('<tds:GetDeviceInformation/>', token())],
    ['fault (unknown operation)', () => envelope('<tds:GetZoomLevel/>')],
  ];
  const fmt = (r) => `${r.rps.toFixed(0).padStart(6)} req/s  p50 ${r.p50.toFixed(2)} p90 ${r.p90.toFixed(2)} p99 ${r.p99.toFixed(2)} ms`;
  try {
    for (const [name, payload] of cases) {
      for (const clients of [1, 8]) {
        const daemon = await run(camera, payload, clients);
        const baseline = await run(bare, payload, clients);
        console.log(`${name}, ${clients} client${clients > 1 ? 's' : ''}:`);
        console.log(`  rix-device-service ${fmt(daemon)}`);
        console.log(`  bare gSOAP server  ${fmt(baseline)}`);
        console.log(`  ratio (daemon / bare, requests per second) ${(daemon.rps / baseline.rps).toFixed(3)}`);
      }
    }
  } finally {
    bare.child.kill('SIGTERM');
    await camera.stop();
  }
})();
