// SPDX-License-Identifier: MIT
// python3-zeep, a WSDL-driven client of another code base, calling the
// device service as the official descriptions define its operations
// (zeep_client.py); its answers are added to the schema check.
'use strict';

const path = require('node:path');
const { execFile, spawnSync } = require('node:child_process');
const answers = require('./answers');

// Whether zeep can be imported by the schema checker's Python.
function available() {
  const python = process.env.RIX_SCHEMA_PYTHON;
  return !!python && spawnSync(python, ['-c', 'import zeep'], { stdio: 'ignore' }).status === 0;
}

// Resolves with { result } or { fault: { message, codes } } of @operation
// called with @args (bytes as { base64 }) as @user, at @url with @env added
// to the environment (REQUESTS_CA_BUNDLE for HTTPS).
function call(camera, user, operation, args = {}, url = camera.url, env = {}) {
  return new Promise((resolve, reject) => {
    execFile(process.env.RIX_SCHEMA_PYTHON, [path.join(__dirname, 'zeep_client.py'), process.env.RIX_ONVIF_SCHEMAS,
      url, user.username, user.password, operation, JSON.stringify(args)],
    { maxBuffer: 16 << 20, env: { ...process.env, ...env } },
    (error, stdout, stderr) => {
      if (error)
        return reject(new Error(`zeep_client.py ${operation}: ${stderr || error.message}`));
      const output = JSON.parse(stdout);
      if (output.answer)
        answers.add(operation, output.answer);
      resolve(output);
    });
  });
}

module.exports = { available, call };
