// SPDX-License-Identifier: MIT
// A short session of the npm ONVIF client "onvif" with rix-device-service
// on the simulated camera, as tools/demo shows it: what the client asks and
// what it understood of each answer.
'use strict';

const { Cam } = require('onvif');

const { startCamera } = require('./camera');
const { request, relaySettings, relayState, relays, inputs } = require('./onvif-requests');

function call(cam, method, ...args) {
  return new Promise((resolve, reject) => {
    cam[method](...args, (error, result, xml) => (error ? reject(Object.assign(error, { xml })) : resolve(result)));
  });
}

// A fault's reason and detail as the daemon sent them (the client's own
// message runs the two together).
function fault(error) {
  const text = (part) => {
    const found = new RegExp(`<[\\w-]+:${part}>\\s*<[\\w-]+:Text[^>]*>([^<]*)<`).exec(error.xml || '');
    return found && found[1];
  };
  const reason = text('Reason');
  if (!reason)
    return error.message;
  const detail = text('Detail');
  return `fault "${reason}"${detail ? `, detail "${detail}"` : ''}`;
}

function show(title, value) {
  console.log(`${title}:`);
  console.log(`  ${JSON.stringify(value, null, 2).replaceAll('\n', '\n  ')}`);
}

async function session(camera) {
  console.log(`rix-device-service serves ${camera.url}; user ${camera.username}, password made up for this run`);
  const cam = new Cam({
    hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false,
    username: camera.username, password: camera.password,
  });
  await call(cam, 'connect');
  console.log(`connect: the client found the services ${Object.keys(cam.uri).join(', ')}`);
  console.log('  and the media profiles (token: video source configuration, encoder configuration):');
  for (const p of cam.profiles) {
    console.log(`    ${p.$.token} "${p.name}": ${p.videoSourceConfiguration.$.token}, ` +
      `${p.videoEncoderConfiguration.$.token} (${p.videoEncoderConfiguration.encoding})`);
  }
  show('getDeviceInformation', await call(cam, 'getDeviceInformation'));
  const services = await call(cam, 'getServices', true);
  console.log('getServices (with capabilities):');
  for (const s of services) {
    console.log(`  ${s.namespace} ${s.version.major}.${s.version.minor} at ${s.XAddr}`);
    if (s.capabilities)
      console.log(`    capabilities ${JSON.stringify(s.capabilities.capabilities)}`);
  }

  await relayRoad(cam, camera);

  const intruder = new Cam({
    hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false,
    username: camera.username, password: 'guessed',
  });
  try {
    await call(intruder, 'getDeviceInformation');
  } catch (error) {
    console.log(`getDeviceInformation with a wrong password: the client reports\n  ${fault(error)}`);
  }
  try {
    await call(cam, 'getNTP');
  } catch (error) {
    console.log(`getNTP, which the reference daemon does not offer: the client reports\n  ${fault(error)}`);
  }
}

// The road of a typical request: new settings for relay 1, read back, the
// relay switched, and the simulated camera's log of its relay's states.
async function relayRoad(cam, camera) {
  const describe = (relay) => `relay ${relay.$.token}: ${relay.properties[0].mode}, delay ${relay.properties[0].delayTime}, ` +
    `idle ${relay.properties[0].idleState}`;
  console.log('GetRelayOutputs (through the client\'s request transport):');
  for (const relay of await relays(cam))
    console.log(`  ${describe(relay)}`);
  console.log('GetDigitalInputs:');
  for (const input of await inputs(cam))
    console.log(`  input ${input.$.token}: idle ${input.$.IdleState}`);

  await request(cam, relaySettings('1', 'Monostable', 'PT2S', 'closed'));
  console.log('SetRelayOutputSettings relay 1: Monostable, delay PT2S, idle closed; read back:');
  for (const relay of await relays(cam))
    console.log(`  ${describe(relay)}`);
  await request(cam, relayState('1', 'active'));
  console.log('SetRelayOutputState relay 1 active; the simulated camera logs its relay:');
  const changes = await camera.relayChangesAfter(2);
  for (const change of changes) {
    const after = ((change.time - changes[0].time) / 1e6).toFixed(2);
    console.log(`  +${after} s  port ${change.port} ${change.active ? 'active' : 'inactive'}`);
  }
  try {
    await request(cam, relaySettings('1', 'Monostable', 'PT0S', 'closed'));
  } catch (error) {
    console.log(`SetRelayOutputSettings with a delay of PT0S: the client reports\n  ${fault(error)}`);
  }
}

(async () => {
  const camera = await startCamera();
  let failed = false;
  try {
    await session(camera);
  } catch (error) {
    console.error(`client session failed: ${error.message}`);
    failed = true;
  }
  const status = await camera.stop();
  console.log(`rix-device-service stopped (exit status ${status.code})`);
  process.exit(failed || status.code !== 0 ? 1 : 0);
})();
