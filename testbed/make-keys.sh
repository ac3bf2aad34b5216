#!/usr/bin/env bash
# Makes the throw-away secrets of a testbed build in DIR, once: a test CA with a server
# certificate for 127.0.0.1/localhost, the Ed25519 key that signs test feeds, and the minisign
# key that signs test installer updates. Existing files are kept, so a rebuild keeps its keys.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"

if [ ! -f ca.pem ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -keyout ca.key -out ca.pem -subj "/CN=ZELQ testbed CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
fi
if [ ! -f server.pem ]; then
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile server.ext -out server.pem 2>/dev/null
  rm -f server.csr
fi
if [ ! -f feed.pub.hex ]; then
  openssl genpkey -algorithm ed25519 -out feed.key
  # The raw key is the last 32 bytes of the DER SubjectPublicKeyInfo.
  openssl pkey -in feed.key -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n' > feed.pub.hex
fi
if [ ! -f updater.pub.b64 ]; then
  rm -f updater.key updater.pub
  minisign -G -W -p updater.pub -s updater.key >/dev/null
  base64 -w0 updater.pub > updater.pub.b64
fi
