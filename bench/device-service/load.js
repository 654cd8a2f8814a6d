// SPDX-License-Identifier: MIT
// Load figures of rix-device-service on the simulated camera, driven by
// rix-load-client (RIX_LOAD_CLIENT) on cores of its own, against two bare
// gSOAP servers of the same generated skeleton (RIX_BARE_SERVER):
//   same-work bare: what a daemon's developer would write without the
//     library: the same token check (OpenSSL SHA-1, each nonce once) and the
//     same D-Bus calls, made with GDBus; the gated baseline
//   pure bare: constant answers, no camera services, no security; a figure
// The operations: GetSystemDateAndTime (no token, no library call: what the
// daemon's own HTTP layer costs), GetDeviceInformation (one batch parameter
// read) and GetRelayOutputs (the port count and each port's parameters),
// these two with a fresh UsernameToken each, and a fault (an unknown
// operation). Each ratio compares requests per second of the daemon and of
// its baseline measured in turn in slices (ABC CBA ...): the median of the
// slices' own ratios, so that a drift of the machine's load touches both
// alike. The daemon must answer at least 0.9 of
// its baseline's requests per second at 1 and 8 clients; at 32 and 128
// clients the ratio is a figure.
//
// The cores this process may use are split: the last third (at least one)
// for the load client, the rest for the servers, the bus and the simulator.
// Before the figures, clients are raised (1, 2, 4, ...) until the pure bare
// server stops gaining: its capacity. The run's length per measure is
// RIX_LOAD_SECONDS (default 3) seconds per server; RIX_LOAD_OPERATIONS, a
// comma-separated list, measures only the operations named (GetZoomLevel is
// the fault).
// Prints a figure line per server and measure (requests/s and p99), which
// tools/bench gathers into its growth table, and exits 1 when a gated ratio
// is under its limit or a measure failed.
'use strict';

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { startCamera } = require('../../examples/device-service/harness/camera');
const { startBare } = require('./bare_server');

const seconds = Number(process.env.RIX_LOAD_SECONDS || 3);
const slices = 6;
const limit = 0.9;
const gatedClients = [1, 8];
const tableClients = [1, 8, 32, 128];

function allowedCores() {
  const list = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1];
  return list.split(',').flatMap((range) => {
    const [first, last = first] = range.split('-').map(Number);
    return Array.from({ length: last - first + 1 }, (_, i) => first + i);
  });
}

// One measure of @clients on @server; resolves with the client's figures.
function measure(server, operation, clients, duration, { clientCores, username, password }) {
  const args = ['--port', String(server.port), '--path', server.path, '--operation', operation,
    '--clients', String(clients), '--seconds', String(duration), '--cores', clientCores.join(','),
    '--status', operation === 'GetZoomLevel' ? 'fault' : '200'];
  if (operation === 'GetDeviceInformation' || operation === 'GetRelayOutputs')
    args.push('--user', username);
  return new Promise((resolve, reject) => {
    const child = spawn(process.env.RIX_LOAD_CLIENT, args, {
      env: { ...process.env, RIX_LOAD_PASSWORD: password }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.once('exit', (code) => {
      const fields = out.trim().split(/\s+/);
      const figures = {};
      for (let i = 0; i + 1 < fields.length; i += 2)
        figures[fields[i]] = Number(fields[i + 1]);
      if (code !== 0 || !('rps' in figures))
        reject(new Error(`rix-load-client ${operation}, ${clients} clients: ${err.trim() || `status ${code}`}`));
      else
        resolve(figures);
    });
  });
}

const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The median over the slices of @a's requests/s over @b's in the same
// slice: each pair of a slice saw the same load.
const pairedRatio = (a, b) => median(a.slices.map((rps, i) => rps / b.slices[i]));

// @servers measured in turn, slice by slice (ABC CBA ...), each for the
// run's seconds in all: requests/s over all slices and in each, p50 and p99
// the median of the slices', and the failed answers summed.
async function inTurn(servers, operation, clients, context) {
  const parts = servers.map(() => []);
  for (let slice = 0; slice < slices; slice++) {
    const order = servers.map((_, i) => i);
    if (slice % 2 === 1)
      order.reverse();
    for (const which of order)
      parts[which].push(await measure(servers[which], operation, clients, seconds / slices, context));
  }
  return parts.map((p) => ({
    rps: p.reduce((sum, r) => sum + r.answered, 0) / seconds,
    slices: p.map((r) => r.rps),
    p50: median(p.map((r) => r.p50_ms)),
    p99: median(p.map((r) => r.p99_ms)),
    failed: p.reduce((sum, r) => sum + r.failed, 0),
    clientCpu: Math.max(...p.map((r) => r.client_cpu)),
  }));
}

const fmt = (r) => `${r.rps.toFixed(0).padStart(7)} req/s  p50 ${r.p50.toFixed(3)} ms  p99 ${r.p99.toFixed(3)} ms` +
  `${r.failed ? `  ${r.failed} failed` : ''}  (client ${(100 * r.clientCpu).toFixed(0)}% busy)`;

(async () => {
  const cores = allowedCores();
  const clientCount = Math.max(1, Math.floor(cores.length / 3));
  const clientCores = cores.slice(cores.length - clientCount);
  const serverCores = cores.length > 1 ? cores.slice(0, cores.length - clientCount) : cores;
  // Every server started from here on inherits the servers' cores.
  execFileSync('taskset', ['-a', '-p', '-c', serverCores.join(','), String(process.pid)], { stdio: 'ignore' });
  console.log(`servers on cores ${serverCores.join(',')}, load client on cores ${clientCores.join(',')}`);

  // Every client of the load comes from one address: the daemon's cap per
  // address (32 by default) is raised to its connection limit, as the bare
  // servers have none.
  const camera = await startCamera({ args: ['--client-connections', '256'] });
  const bare = await startBare();
  const sameWork = await startBare(['--users', path.join(camera.run, 'users.conf')], camera.env);
  const context = { clientCores, username: camera.username, password: camera.password };
  let status = 0;
  try {
    // The pure bare server's capacity: clients raised until it stops gaining.
    let best = { rps: 0, clients: 0 };
    for (let clients = 1; clients <= 128; clients *= 2) {
      const r = await measure(bare, 'GetSystemDateAndTime', clients, seconds / 2, context);
      if (r.rps < best.rps * 1.05) {
        if (r.rps > best.rps)
          best = { rps: r.rps, clients, cpu: r.client_cpu };
        break;
      }
      best = { rps: r.rps, clients, cpu: r.client_cpu };
    }
    console.log(`figure capacity of the pure bare server, GetSystemDateAndTime: ${best.rps.toFixed(0)} req/s ` +
      `at ${best.clients} clients (load client ${(100 * best.cpu).toFixed(0)}% busy)`);

    const cases = [
      ['GetSystemDateAndTime', true],
      ['GetDeviceInformation', true],
      ['GetRelayOutputs', true],
      ['GetZoomLevel', false],
    ].filter(([operation]) => !process.env.RIX_LOAD_OPERATIONS ||
      process.env.RIX_LOAD_OPERATIONS.split(',').includes(operation));
    for (const [operation, gated] of cases) {
      const name = operation === 'GetZoomLevel' ? 'fault (unknown operation)' : operation;
      for (const clients of tableClients) {
        const [daemon, same, pure] = await inTurn([camera, sameWork, bare], operation, clients, context);
        const who = `${clients} client${clients > 1 ? 's' : ''}`;
        console.log(`${name}, ${who}:`);
        console.log(`  rix-device-service   ${fmt(daemon)}`);
        console.log(`  same-work bare       ${fmt(same)}`);
        console.log(`  pure bare            ${fmt(pure)}`);
        for (const [server, r] of [['rix-device-service', daemon], ['same-work bare', same], ['pure bare', pure]])
          console.log(`figure ${name}, ${who}, ${server}: ${r.rps.toFixed(0)} req/s, p99 ${r.p99.toFixed(3)} ms`);
        if (daemon.failed || same.failed || pure.failed) {
          console.log(`  answers failed: the measure does not count`);
          status = 1;
        }
        const ratio = pairedRatio(daemon, same);
        const label = `${name}, ${who}, rix-device-service / same-work bare server (requests/s)`;
        if (gated && gatedClients.includes(clients)) {
          const ok = ratio >= limit;
          console.log(`ratio ${label}: ${ratio.toFixed(3)} (at least ${limit.toFixed(3)}) ${ok ? 'ok' : 'UNDER'}`);
          if (!ok)
            status = 1;
        } else {
          console.log(`ratio ${label}: ${ratio.toFixed(3)}`);
        }
        console.log(`ratio ${name}, ${who}, rix-device-service / pure bare server (requests/s): ` +
          `${pairedRatio(daemon, pure).toFixed(3)}`);
      }
    }
  } catch (error) {
    console.log(`the load figures failed: ${error.message}`);
    status = 1;
  } finally {
    bare.child.kill('SIGTERM');
    sameWork.child.kill('SIGTERM');
    await camera.stop();
  }
  process.exit(status);
})();
