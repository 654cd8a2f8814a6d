// SPDX-License-Identifier: MIT
// Starts bare-device-server (RIX_BARE_SERVER), the load figures' baseline,
// with @args (['--users', FILE] for the same-work server) and @env:
// resolves with its process and address once it prints "ready URL".
'use strict';

const { spawn } = require('node:child_process');
const readline = require('node:readline');

async function startBare(args = [], env = process.env) {
  const child = spawn(process.env.RIX_BARE_SERVER, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).once('line', resolve);
    child.once('exit', () => reject(new Error('bare-device-server ended')));
  });
  const url = new URL(line.slice(6));
  return { child, hostname: url.hostname, port: Number(url.port), path: url.pathname };
}

module.exports = { startBare };
