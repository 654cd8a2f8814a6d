#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the test certificates of the certificate-set store: a root CA, a
# server and a client certificate that it signed, and a self-signed device
# certificate that is both a CA and fit for TLS. They are kept in the
# repository, valid for a hundred years, so that the tests, the demo and the
# benchmarks see the same bytes in every build and no build needs the openssl
# program; the keys are thrown away. Run it again only to replace them.
set -eu
cd "$(dirname "$0")"
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT
days=36500

# certificate NAME KEY-ALGORITHM SUBJECT EXTENSIONS [CA-NAME]
certificate() {
  local name=$1 algorithm=$2 subject=$3 extensions=$4 ca=${5:-}
  if [ "$algorithm" = ec ]; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$keys/$name.key"
  else
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$keys/$name.key"
  fi
  printf '%b\n' "$extensions" > "$keys/$name.ext"
  openssl req -new -key "$keys/$name.key" -subj "$subject" -out "$keys/$name.csr"
  local signer=(-signkey "$keys/$name.key")
  [ -n "$ca" ] && signer=(-CA "$ca.pem" -CAkey "$keys/$ca.key" -CAcreateserial -CAserial "$keys/serial")
  openssl x509 -req -in "$keys/$name.csr" "${signer[@]}" -days $days \
    -extfile "$keys/$name.ext" -out "$name.pem"
}

certificate root-ca rsa "/O=Rix Test/CN=Rix Test Root CA" \
  "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\nsubjectKeyIdentifier=hash"
certificate server rsa "/O=Rix Test/CN=camera.local" \
  "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:camera.local" \
  root-ca
certificate client ec "/O=Rix Test/CN=Rix Test Client" \
  "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=clientAuth" \
  root-ca
certificate device rsa "/O=Rix Test/CN=Rix Test Device" \
  "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,digitalSignature,keyEncipherment,keyCertSign\nextendedKeyUsage=serverAuth,clientAuth"
