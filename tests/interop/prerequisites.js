// SPDX-License-Identifier: MIT
// What an interop test file needs before it can run: the npm modules of its
// clients (installed by tools/deps with npm ci) and the schema checker's
// Python with xmlschema. Without them the file is skipped with the reason,
// as meson test counts an exit status of 77, instead of failing.
'use strict';

const { spawnSync } = require('node:child_process');

const SKIP = 77;

function skip(reason) {
  console.log(`SKIP: ${reason}`);
  process.exit(SKIP);
}

// Skips the file unless every module of @modules resolves and the schema
// checker can run.
function need(modules) {
  const missing = modules.filter((name) => {
    try {
      require.resolve(name);
      return false;
    } catch {
      return true;
    }
  });
  if (missing.length)
    skip(`the npm modules ${missing.join(', ')} are missing (tools/deps installs them with npm ci)`);
  const python = process.env.RIX_SCHEMA_PYTHON;
  if (!python)
    skip('no Python with xmlschema was found for the schema check (Debian: python3-xmlschema)');
  const probe = spawnSync(python, ['-c', 'import xmlschema'], { stdio: 'ignore' });
  if (probe.status !== 0)
    skip(`${python} cannot import xmlschema for the schema check (Debian: python3-xmlschema)`);
}

module.exports = { need };
