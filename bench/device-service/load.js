// Load figures of rix-device-service: requests per second and latency
// percentiles of an operation that the library answers and of a fault
// answer, with 1 and 8 concurrent keep-alive clients on loopback, each as a
// ratio against a bare gSOAP server of the same skeleton that answers with
// a constant record (so the ratio is the cost of the library, the camera's
// services and the security check per request). The two servers are
// measured in turn, in slices, and the connections each needed are shown:
// both keep a connection after a fault; the daemon ends one after 1000
// requests, the bare server never.
// Bounded: every run lasts RIX_LOAD_SECONDS (default 2) seconds per server.
//
// The operations: GetSystemDateAndTime, which a client sends before it
// authenticates and the daemon answers without the library (what the
// server itself costs), then, each with a fresh UsernameToken per request,
// GetRelayOutputs (the relays' options, then each relay's direction and
// three settings read on the simulated camera) and GetDeviceInformation
// (five parameter reads); the fault is an unknown operation. Both servers
// get the same requests.
'use strict';

const http = require('node:http');

const { startCamera } = require('../../examples/device-service/harness/camera');
const { startBare } = require('./bare_server');
const { envelope, security } = require('../../tests/interop/soap');

const seconds = Number(process.env.RIX_LOAD_SECONDS || 2);

// @clients keep-alive connections each sending @payload() in turn for
// @milliseconds, the requests' latencies (ms) added to @into.latencies and
// the connections opened counted in @into.connections.
async function run(server, payload, clients, milliseconds, into) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  const end = Date.now() + milliseconds;
  const one = () => new Promise((resolve, reject) => {
    const body = Buffer.from(payload());
    const start = process.hrtime.bigint();
    const request = http.request({
      hostname: server.hostname, port: server.port, path: server.path, method: 'POST', agent,
      headers: { 'Content-Type': 'application/soap+xml; charset=utf-8', 'Content-Length': body.length },
    }, (response) => {
      if (!request.reusedSocket)
        into.connections++;
      response.resume();
      response.on('end', () => {
        into.latencies.push(Number(process.hrtime.bigint() - start) / 1e6);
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
  const started = process.hrtime.bigint();
  await Promise.all(Array.from({ length: clients }, loop));
  into.seconds += Number(process.hrtime.bigint() - started) / 1e9;
  agent.destroy();
}

// Both servers in turn, daemon-bare-bare-daemon, in slices of the run's
// time, so that a drift of the machine's load touches both alike.
async function interleaved(servers, payload, clients) {
  const slices = 8;
  const results = servers.map(() => ({ latencies: [], connections: 0, seconds: 0 }));
  for (let slice = 0; slice < slices; slice++) {
    const order = slice % 2 === 0 ? [0, 1] : [1, 0];
    for (const which of order)
      await run(servers[which], payload, clients, (seconds * 1000) / slices, results[which]);
  }
  return results.map((r) => {
    r.latencies.sort((a, b) => a - b);
    const at = (p) => r.latencies[Math.min(r.latencies.length - 1, Math.floor(r.latencies.length * p))];
    return { rps: r.latencies.length / r.seconds, p50: at(0.5), p90: at(0.9), p99: at(0.99),
             connections: r.connections };
  });
}

(async () => {
  const camera = await startCamera();
  const bare = await startBare();
  const token = () => security({ username: camera.username, password: camera.password });
  const cases = [
    ['GetSystemDateAndTime', () => envelope('<tds:GetSystemDateAndTime/>')],
    ['GetRelayOutputs', () => envelope('<tds:GetRelayOutputs/>', token())],
    ['GetDeviceInformation', () => envelope('<tds:GetDeviceInformation/>', token())],
    ['fault (unknown operation)', () => envelope('<tds:GetZoomLevel/>')],
  ];
  const fmt = (r) => `${r.rps.toFixed(0).padStart(6)} req/s  p50 ${r.p50.toFixed(2)} p90 ${r.p90.toFixed(2)} p99 ${r.p99.toFixed(2)} ms  ${r.connections} connections`;
  try {
    for (const [name, payload] of cases) {
      for (const clients of [1, 8]) {
        const [daemon, baseline] = await interleaved([camera, bare], payload, clients);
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
