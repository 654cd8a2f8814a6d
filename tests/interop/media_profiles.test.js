// SPDX-License-Identifier: MIT
// The media service's video source configurations and profile changes,
// driven by the three npm clients: use counts, compatibility with a
// profile's PTZ node, sensor rotation, profiles created and deleted with
// the change events that the simulated camera's event service receives, and
// PTZ and audio listed only on a camera that has them.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

require('./prerequisites').need(['onvif', 'node-onvif', 'onvif-nvt', 'xml2js']);
const { Cam } = require('onvif');
const OnvifServiceMedia = require('node-onvif/lib/modules/service-media');
const NvtMedia = require('onvif-nvt/dist/modules/media');

const { startCamera } = require('../../examples/device-service/harness/camera');
const { NS, security, envelope, post, parse, faultOf } = require('./soap');
const answers = require('./answers');

const PTZ = 'http://www.onvif.org/ver20/ptz/wsdl';

function promised(object, method, ...args) {
  return new Promise((resolve, reject) => {
    object[method](...args, (error, result, xml) => (error ? reject(Object.assign(error, { xml })) : resolve(result)));
  });
}

function clients(camera, user = { username: camera.username, password: camera.password }) {
  const cam = new Cam({ hostname: camera.hostname, port: camera.port, path: camera.path, autoconnect: false,
    timeout: 5000, ...user });
  const media = new OnvifServiceMedia({ xaddr: camera.url.replace('device_service', 'services'),
    user: user.username, pass: user.password, time_diff: 0 });
  const nvt = new NvtMedia();
  nvt.init(0, new URL(camera.url.replace('device_service', 'services')), user.username, user.password);
  return { cam, media, nvt };
}

const profileEvent = (token) => `tns1.Media.ProfileChanged from onvif_tr2_events: Token="${token}"`;

describe('the media profiles and video source configurations', () => {
  let camera;
  let cam;
  let media;
  let nvt;
  const viewer = { username: 'viewer', password: 'viewer-secret' };
  before(async () => {
    camera = await startCamera({ users: { User: { [viewer.username]: viewer.password } } });
    answers.record(camera.port);
    ({ cam, media, nvt } = clients(camera));
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
  });

  async function refusal(body, user = { username: camera.username, password: camera.password }) {
    const { status, xml } = await post(camera, envelope(body, security(user)));
    answers.add(body.match(/<([\w:]+)/)[1], xml);
    return { status, codes: faultOf(await parse(xml), xml).codes.map((c) => (c.uri === NS.error ? `ter:${c.local}` : c.local)) };
  }

  it('lists the video source configurations with their use counts to each client', async () => {
    const listed = await promised(cam, 'getVideoSourceConfigurations');
    assert.deepEqual(listed.map((c) => [c.token, c.name, c.useCount, c.sourceToken, c.bounds]),
      [['vsc_0', 'Full view', 2, 0, { x: 0, y: 0, width: 1920, height: 1080 }]]);
    const all = (await nvt.getVideoSourceConfigurations()).data.GetVideoSourceConfigurationsResponse.Configurations;
    assert.equal(all.Extension, undefined, 'no rotation on a camera whose sensor does not turn');
    const one = (await media.getVideoSourceConfiguration({ ConfigurationToken: 'vsc_0' }))
      .data.GetVideoSourceConfigurationResponse.Configuration;
    assert.deepEqual([one.$.token, one.UseCount, one.SourceToken], ['vsc_0', '2', '0']);
    const compatible = (await nvt.getCompatibleVideoSourceConfigurations('profile_1_h264'))
      .data.GetCompatibleVideoSourceConfigurationsResponse.Configurations;
    assert.equal(compatible.$.token, 'vsc_0');
    assert.deepEqual((await refusal('<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>vsc_9' +
      '</trt:ConfigurationToken></trt:GetVideoSourceConfiguration>')).codes, ['Sender', 'ter:InvalidArgVal', 'ter:NoConfig']);
    assert.deepEqual((await refusal('<trt:GetCompatibleVideoSourceConfigurations><trt:ProfileToken>profile_9' +
      '</trt:ProfileToken></trt:GetCompatibleVideoSourceConfigurations>')).codes,
    ['Sender', 'ter:InvalidArgVal', 'ter:NoProfile']);
  });

  it('creates and deletes profiles beside the fixed ones, each change an event of the camera', async () => {
    const created = await promised(cam, 'createProfile', { name: 'Client view', token: 'client_1' });
    assert.deepEqual([created.$, created.name], [{ token: 'client_1', fixed: false }, 'Client view']);
    const generated = (await media.createProfile({ Name: 'Second' })).data.CreateProfileResponse.Profile;
    assert.deepEqual(generated.$, { token: 'profile_1', fixed: 'false' });
    const profiles = await promised(cam, 'getProfiles');
    assert.deepEqual(profiles.map((p) => p.$.token), ['profile_1_h264', 'profile_1_jpeg', 'client_1', 'profile_1']);
    assert.match(fs.readFileSync(camera.mediaConfiguration, 'utf8'), /^\[WS\.ONVIF\.Media\.Profile\.client_1\]$/m);

    await nvt.deleteProfile('client_1');
    await media.deleteProfile({ ProfileToken: 'profile_1' });
    assert.deepEqual((await promised(cam, 'getProfiles')).map((p) => p.$.token), ['profile_1_h264', 'profile_1_jpeg']);
    const events = await camera.waitFor(camera.events, (e) => e.length >= 4);
    assert.deepEqual(events, [profileEvent('client_1'), profileEvent('profile_1'), profileEvent('client_1'),
      profileEvent('profile_1')]);
  });

  it('refuses what it cannot take, and changes nothing then', async () => {
    await promised(cam, 'createProfile', { name: 'Kept', token: 'kept' });
    const create = (name, token) => `<trt:CreateProfile><trt:Name>${name}</trt:Name>` +
      (token === undefined ? '' : `<trt:Token>${token}</trt:Token>`) + '</trt:CreateProfile>';
    const remove = (token) => `<trt:DeleteProfile><trt:ProfileToken>${token}</trt:ProfileToken></trt:DeleteProfile>`;
    const cases = [
      [create('Again', 'kept'), ['Sender', 'ter:InvalidArgVal', 'ter:ProfileExists']],
      [create('Again', 'profile_1_h264'), ['Sender', 'ter:InvalidArgVal', 'ter:ProfileExists']],
      [create('Path', '../media'), ['Sender', 'ter:InvalidArgVal']],
      [create('Group', 'a]b'), ['Sender', 'ter:InvalidArgVal']],
      [create('', 'empty'), ['Sender', 'ter:InvalidArgVal']],
      [create('n'.repeat(65), 'long'), ['Sender', 'ter:InvalidArgVal']],
      [remove('profile_1_h264'), ['Sender', 'ter:InvalidArgVal', 'ter:DeletionOfFixedProfile']],
      [remove('profile_9'), ['Sender', 'ter:InvalidArgVal', 'ter:NoProfile']],
    ];
    for (const [body, codes] of cases)
      assert.deepEqual((await refusal(body)).codes, codes, body);
    for (const body of [create('Viewer', 'viewer_1'), remove('kept')])
      assert.deepEqual((await refusal(body, viewer)).codes, ['Sender', 'ter:NotAuthorized'], body);

    // The camera keeps at most 8, its own two among them.
    for (let i = 0; i < 5; i++)
      await promised(cam, 'createProfile', { name: `Filler ${i}` });
    assert.deepEqual((await refusal(create('One too many'))).codes, ['Receiver', 'ter:Action', 'ter:MaxNVTProfiles']);
    const tokens = (await promised(cam, 'getProfiles')).map((p) => p.$.token);
    assert.equal(tokens.length, 8);
    assert.ok(tokens.includes('kept') && !tokens.includes('viewer_1') && !tokens.includes('long'));
    assert.equal((await camera.events()).length, 4 + 6, 'one event for each profile made, none for a refusal');
  });

  it('lists neither PTZ nor audio for a camera without them', async () => {
    const capabilities = await promised(cam, 'getCapabilities');
    assert.equal(capabilities.PTZ, undefined);
    assert.equal(capabilities.extension.deviceIO.audioSources, 0);
    const services = await promised(cam, 'getServices', true);
    assert.ok(!services.some((s) => s.namespace === PTZ));
    assert.deepEqual((await refusal('<tds:GetCapabilities><tds:Category>PTZ</tds:Category></tds:GetCapabilities>')).codes,
      ['Receiver', 'ter:ActionNotSupported', 'ter:NoSuchService']);
  });
});

describe('a camera with PTZ, audio and a turning sensor', () => {
  let camera;
  let cam;
  let nvt;
  let scenario;
  before(async () => {
    const base = fs.readFileSync(process.env.RIX_CAMERA_SCENARIO, 'utf8');
    scenario = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'rix-ptz-')), 'camera.conf');
    fs.writeFileSync(scenario, base.replace('[read-only-parameters]', 'root.PTZ.NbrOfCameras=1\n' +
      'root.PTZ.ImageSource.I0.PTZEnabled=true\nroot.PTZ.PTZDriverStatuses.Driver1Status=3\n' +
      'root.Properties.Audio.Audio=yes\n\n[read-only-parameters]') +
      '\n[audio]\nsources=false;true;\n\n[lens-selection]\nsensor-rotation=false\n');
    camera = await startCamera({ scenario });
    answers.record(camera.port);
    ({ cam, nvt } = clients(camera));
    // A second video source, and a profile whose PTZ node moves the first.
    fs.appendFileSync(camera.mediaConfiguration, '\n[WS.ONVIF.Media.VideoSource.1]\nToken=1\nSourceToken=1\n' +
      'Framerate=25\nWidth=1280\nHeight=720\n\n[WS.ONVIF.Media.VideoSourceConfiguration.1]\nToken=vsc_1\n' +
      'Name=Second sensor\nSourceToken=1\nRotate=ON\nX=0\nY=0\nWidth=1280\nHeight=720\n\n' +
      '[WS.ONVIF.Media.PTZ.0]\nToken=ptz_0\nNodeToken=1\n\n[WS.ONVIF.Media.Profile.2]\nToken=profile_ptz\n' +
      'Name=PTZ stream\nVideoSourceConfigurationToken=vsc_0\nPTZConfigurationToken=ptz_0\n');
  });
  after(async () => {
    answers.assertValid();
    assert.deepEqual(await camera.stop(), { code: 0, signal: null });
    fs.rmSync(path.dirname(scenario), { recursive: true, force: true });
  });

  it('lists the PTZ service and the audio sources the probes find', async () => {
    const capabilities = await promised(cam, 'getCapabilities');
    assert.equal(capabilities.PTZ.XAddr, camera.url.replace('device_service', 'services'));
    assert.equal(capabilities.extension.deviceIO.audioSources, 2);
    const services = await promised(cam, 'getServices', true);
    assert.equal(services.find((s) => s.namespace === PTZ).XAddr, camera.url.replace('device_service', 'services'));
    const deviceIO = services.find((s) => s.namespace === 'http://www.onvif.org/ver10/deviceIO/wsdl');
    assert.equal(deviceIO.capabilities.capabilities.$.AudioSources, 2);
  });

  it('rotates where the sensor turns, and offers a PTZ profile only its node\'s source', async () => {
    const listed = (await nvt.getVideoSourceConfigurations()).data.GetVideoSourceConfigurationsResponse.Configurations;
    assert.deepEqual(listed.map((c) => [c.$.token, c.Extension.Rotate.Mode]), [['vsc_0', 'OFF'], ['vsc_1', 'ON']]);
    const tokens = async (profile) => [].concat((await nvt.getCompatibleVideoSourceConfigurations(profile))
      .data.GetCompatibleVideoSourceConfigurationsResponse.Configurations).map((c) => c.$.token);
    assert.deepEqual(await tokens('profile_1_h264'), ['vsc_0', 'vsc_1']);
    assert.deepEqual(await tokens('profile_ptz'), ['vsc_0']);
  });

  // Each round, one create and two deletes of one token at the same moment:
  // the create's answer is the profile it made, even when a delete took it
  // away again before the answer went.
  it('answers each create with the profile it made', async () => {
    const admin = { username: camera.username, password: camera.password };
    const send = async (body) => {
      const { xml } = await post(camera, envelope(body, security(admin)));
      answers.add(body.match(/<([\w:]+)/)[1], xml);
      return parse(xml);
    };
    const create = '<trt:CreateProfile><trt:Name>Raced</trt:Name><trt:Token>raced</trt:Token></trt:CreateProfile>';
    const remove = '<trt:DeleteProfile><trt:ProfileToken>raced</trt:ProfileToken></trt:DeleteProfile>';
    let made = 0;
    for (let round = 0; round < 30; round++) {
      const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms)).then(() => send(remove));
      const [created] = await Promise.all([send(create), later(round % 3), later(1 + (round % 5))]);
      const body = created.children.find((c) => c.local === 'Body').children[0];
      if (body.local === 'Fault')
        continue; // the profile of the round before was still there
      const profile = body.children.find((c) => c.local === 'Profile');
      const name = profile.children.find((c) => c.local === 'Name').text;
      assert.deepEqual([profile.attributes, name], [{ token: 'raced', fixed: 'false' }, 'Raced'], `round ${round}`);
      made++;
    }
    assert.ok(made > 0);
  });
});
