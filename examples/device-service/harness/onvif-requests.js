// SPDX-License-Identifier: MIT
// The device calls that the npm client "onvif" has no method of its own
// for, sent through its request transport (its envelope, its WS-Security
// header when the Cam has credentials), as the interop tests and the demo's
// client session send them. Answers come back as the client parses them:
// prefixes stripped, names starting in lower case, attributes under "$".
'use strict';

const DEVICE = 'http://www.onvif.org/ver10/device/wsdl';
const DEVICE_IO = 'http://www.onvif.org/ver10/deviceIO/wsdl';
const SCHEMA = 'http://www.onvif.org/ver10/schema';

function request(cam, body) {
  return new Promise((resolve, reject) => {
    cam._request({ body: cam._envelopeHeader() + body + cam._envelopeFooter() }, (error, data, xml) =>
      (error ? reject(Object.assign(error, { xml })) : resolve(data)));
  });
}

const GET_RELAYS = `<GetRelayOutputs xmlns="${DEVICE}"/>`;
const GET_INPUTS = `<GetDigitalInputs xmlns="${DEVICE_IO}"/>`;

const relaySettings = (token, mode, delay, idle) => `<SetRelayOutputSettings xmlns="${DEVICE}">` +
  `<RelayOutputToken>${token}</RelayOutputToken><Properties><Mode xmlns="${SCHEMA}">${mode}</Mode>` +
  `<DelayTime xmlns="${SCHEMA}">${delay}</DelayTime><IdleState xmlns="${SCHEMA}">${idle}</IdleState>` +
  '</Properties></SetRelayOutputSettings>';
const relayState = (token, state) => `<SetRelayOutputState xmlns="${DEVICE}"><RelayOutputToken>${token}` +
  `</RelayOutputToken><LogicalState>${state}</LogicalState></SetRelayOutputState>`;

async function relays(cam) {
  return (await request(cam, GET_RELAYS))[0].getRelayOutputsResponse[0].relayOutputs;
}

async function inputs(cam) {
  return (await request(cam, GET_INPUTS))[0].getDigitalInputsResponse[0].digitalInputs;
}

module.exports = { DEVICE, DEVICE_IO, SCHEMA, request, GET_RELAYS, relaySettings, relayState, relays, inputs };
