#!/usr/bin/env bash
# Makes the per-run secrets of a test release host in DIR, from the build's test CA in KEYS:
# a self-signed certificate (untrusted), a CA-signed certificate for another name (mismatch),
# and a second Ed25519 key that is not the feed key (a feed signed by someone else).
set -euo pipefail
dir=$1 keys=$2
cd "$dir"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -days 2 -keyout untrusted.key -out untrusted.pem \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
openssl req "${ec[@]}" -keyout mismatch.key -out mismatch.csr -subj "/CN=other.test" 2>/dev/null
printf 'subjectAltName=DNS:other.test\n' > mismatch.ext
openssl x509 -req -in mismatch.csr -CA "$keys/ca.pem" -CAkey "$keys/ca.key" -CAcreateserial \
  -CAserial mismatch.srl -days 2 -extfile mismatch.ext -out mismatch.pem 2>/dev/null
openssl genpkey -algorithm ed25519 -out other-feed.key
