// SPDX-License-Identifier: MIT
// Requests as they travel: SOAP envelopes written by hand (for what no
// client library sends: bad input, a chosen UsernameToken), posted over
// HTTP, and answers read back with a namespace-aware parser (xml2js with
// xmlns: every element carries its namespace URI and local name).
'use strict';

const crypto = require('node:crypto');
const http = require('node:http');
const xml2js = require('xml2js');

const NS = {
  envelope: 'http://www.w3.org/2003/05/soap-envelope',
  envelope11: 'http://schemas.xmlsoap.org/soap/envelope/',
  error: 'http://www.onvif.org/ver10/error',
  device: 'http://www.onvif.org/ver10/device/wsdl',
  deviceIO: 'http://www.onvif.org/ver10/deviceIO/wsdl',
  media: 'http://www.onvif.org/ver10/media/wsdl',
  schema: 'http://www.onvif.org/ver10/schema',
  wsse: 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd',
  wsu: 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd',
};
const PASSWORD_DIGEST = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest';
const BASE64_BINARY = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary';

// A WS-Security header with a UsernameToken; @created (a Date) and @nonce
// (a Buffer) default to now and 16 random bytes; @withNonce false leaves the
// nonce out.
function security({ username, password, created = new Date(), nonce = crypto.randomBytes(16), withNonce = true }) {
  const createdText = created.toISOString();
  const digest = crypto.createHash('sha1')
    .update(Buffer.concat([withNonce ? nonce : Buffer.alloc(0), Buffer.from(createdText), Buffer.from(password)]))
    .digest('base64');
  return `<wsse:Security s:mustUnderstand="1" xmlns:wsse="${NS.wsse}" xmlns:wsu="${NS.wsu}">` +
    `<wsse:UsernameToken><wsse:Username>${username}</wsse:Username>` +
    `<wsse:Password Type="${PASSWORD_DIGEST}">${digest}</wsse:Password>` +
    (withNonce ? `<wsse:Nonce EncodingType="${BASE64_BINARY}">${nonce.toString('base64')}</wsse:Nonce>` : '') +
    `<wsu:Created>${createdText}</wsu:Created></wsse:UsernameToken></wsse:Security>`;
}

function envelope(body, header = '', namespace = NS.envelope) {
  return `<?xml version="1.0" encoding="UTF-8"?><s:Envelope xmlns:s="${namespace}" ` +
    `xmlns:tds="${NS.device}" xmlns:tmd="${NS.deviceIO}" xmlns:trt="${NS.media}" xmlns:tt="${NS.schema}">` +
    `<s:Header>${header}</s:Header><s:Body>${body}</s:Body></s:Envelope>`;
}

// POSTs @payload (a string or a Buffer) to the camera; resolves with the
// HTTP status and the answer's text.
function post(camera, payload, contentType = 'application/soap+xml; charset=utf-8') {
  return new Promise((resolve, reject) => {
    const data = Buffer.isBuffer(payload) ? payload : Buffer.from(payload, 'utf8');
    const request = http.request({
      hostname: camera.hostname, port: camera.port, path: camera.path, method: 'POST',
      headers: { 'Content-Type': contentType, 'Content-Length': data.length },
      agent: false,
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, xml: Buffer.concat(chunks).toString('utf8') }));
    });
    request.on('error', reject);
    request.end(data);
  });
}

// The answer as a tree of { uri, local, text, children, attributes }.
async function parse(xml) {
  const root = await xml2js.parseStringPromise(xml, {
    xmlns: true, explicitChildren: true, preserveChildrenOrder: true, explicitRoot: false, charsAsChildren: false,
  });
  const convert = (node) => ({
    uri: node.$ns.uri,
    local: node.$ns.local,
    text: typeof node._ === 'string' ? node._ : '',
    attributes: Object.fromEntries(Object.values(node.$ || {}).map((a) => [a.local, a.value])),
    children: (node.$$ || []).map(convert),
  });
  return convert(root);
}

function child(node, uri, local) {
  return node && node.children.find((c) => c.uri === uri && c.local === local);
}

function children(node, uri, local) {
  return node ? node.children.filter((c) => c.uri === uri && c.local === local) : [];
}

// The body's one element, after checking the envelope's namespace.
function bodyOf(tree) {
  if (tree.uri !== NS.envelope || tree.local !== 'Envelope')
    throw new Error(`not a SOAP 1.2 envelope: {${tree.uri}}${tree.local}`);
  const body = child(tree, NS.envelope, 'Body');
  if (!body || body.children.length !== 1)
    throw new Error('the Body does not hold one element');
  return body.children[0];
}

// A SOAP 1.2 fault read namespace-aware: the code values with their prefix
// resolved against the declarations in force, the reason, the detail texts.
function faultOf(tree, xml) {
  const fault = bodyOf(tree);
  if (fault.uri !== NS.envelope || fault.local !== 'Fault')
    throw new Error(`not a fault: {${fault.uri}}${fault.local}`);
  const prefixes = Object.fromEntries([...xml.matchAll(/xmlns:([\w-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  const codes = [];
  for (let code = child(fault, NS.envelope, 'Code'); code; code = child(code, NS.envelope, 'Subcode')) {
    const value = child(code, NS.envelope, 'Value').text;
    const [prefix, local] = value.split(':');
    codes.push({ uri: prefixes[prefix], local: local.trim(), value });
  }
  const reason = child(child(fault, NS.envelope, 'Reason'), NS.envelope, 'Text');
  const detail = child(fault, NS.envelope, 'Detail');
  return {
    codes,
    reason: reason ? reason.text : undefined,
    lang: reason ? reason.attributes.lang : undefined,
    details: children(detail, NS.envelope, 'Text').map((t) => t.text),
  };
}

module.exports = { NS, security, envelope, post, parse, child, children, bodyOf, faultOf };
