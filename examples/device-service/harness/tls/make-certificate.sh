#!/usr/bin/env bash
# Makes the simulated camera's HTTPS server certificate and its key: a
# self-signed certificate for 127.0.0.1, fit for TLS servers only, valid for a
# hundred years. Kept in the repository with its key (which protects nothing
# but the tests' loopback sessions), so that no build or test needs the
# openssl program; run it again only to replace them.
set -eu
cd "$(dirname "$0")"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 36500 \
  -subj "/O=Rix Test/CN=127.0.0.1" \
  -addext "basicConstraints=critical,CA:FALSE" \
  -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=serverAuth" \
  -addext "subjectAltName=IP:127.0.0.1" \
  -keyout https-server.key -out https-server.pem
