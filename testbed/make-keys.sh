#!/usr/bin/env bash
# Makes the throw-away secrets of a testbed build in DIR, once: a test CA with a server
# certificate for 127.0.0.1/localhost, and the release keys in the layout `zelq-release keygen`
# makes (so that `zelq-release ... --keys DIR` signs with them): feed.key/feed.pub, the Ed25519 key
# that signs test feeds, and update.key/update.pub, the minisign key that signs test installer
# updates. They are made here by openssl and minisign, because the kit is built after this runs
# (and so every test also shows that the kit signs with keys those tools make). update.pub.b64 is
# the build setting. Existing files are kept, so a rebuild keeps its keys.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
# The names of an earlier layout, whose keys nothing uses any more.
rm -f feed.pub.hex updater.key updater.pub updater.pub.b64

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
if [ ! -f feed.pub ]; then
  rm -f feed.key
  (umask 077 && openssl genpkey -algorithm ed25519 -out feed.key)
  # The raw key is the last 32 bytes of the DER SubjectPublicKeyInfo.
  { openssl pkey -in feed.key -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'; echo; } > feed.pub
fi
if [ ! -f update.pub.b64 ]; then
  rm -f update.key update.pub
  minisign -G -W -p update.pub -s update.key >/dev/null
  base64 -w0 update.pub > update.pub.b64
fi
