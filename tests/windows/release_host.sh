#!/usr/bin/env bash
# The release host for the Windows tests, run natively beside Wine as a ctest fixture: nginx with
# the build's test CA on the build's release host port (a certificate no trusted CA signed on
# the next port, one for another name on the one after), serving what the tests read:
#   /webos/latest.json, /samsung/latest.json        feeds signed with the build's feed key, for
#                                                    /files/webos.pkg and /files/samsung.pkg
#   /webos/installer/latest.json                     an installer update to 0.3.1, minisign-signed
#                                                    under the Windows package's name
#   /webos/installer/tampered.json                   the same, its package altered after signing
#   /webos/installer/not-a-program.json              a text, signed as the Windows package
#   /webos/installer/setup.json                      the real setup program (SETUP, when given)
#   release_host.sh start DIR KEYS PORT INSTALLER [SETUP]
#                                                    INSTALLER: the program served as the update
#   release_host.sh stop DIR
set -euo pipefail
command=$1 dir=$2
here=$(cd "$(dirname "$0")" && pwd)
testbed="$here/../../testbed"

# Ed25519 over the bytes with the openssl CLI, as lower-case hex and a line break.
sign_feed() {
  openssl pkeyutl -sign -rawin -inkey "$keys/feed.key" -in "$1" | od -An -v -tx1 | tr -d ' \n'
  echo
}

publish_feed() {  # PLATFORM APP_ID VERSION
  mkdir -p "root/$1" root/files
  # The package: 70,000 times "w", then "PLATFORM package" (the install tests expect it).
  { head -c 70000 /dev/zero | tr '\0' w; printf '%s package' "$1"; } >"root/files/$1.pkg"
  printf '{\n  "version": "%s",\n  "appId": "%s",\n  "url": "https://127.0.0.1:%s/files/%s.pkg",\n  "sha256": "%s",\n  "notes": "%s notes"\n}\n' \
    "$3" "$2" "$port" "$1" "$(sha256sum "root/files/$1.pkg" | cut -c1-64)" "$1" >"root/$1/latest.json"
  sign_feed "root/$1/latest.json" >"root/$1/latest.json.sig"
}

publish_update() {  # DOCUMENT PACKAGE_PATH SIGNATURE_FILE
  printf '{"version":"0.3.1","notes":"fixes","pub_date":"2026-12-01T10:00:00Z","platforms":{"windows-x86_64":{"url":"https://127.0.0.1:%s%s","signature":"%s"}}}' \
    "$port" "$2" "$(base64 -w0 "$3")" >"root/webos/installer/$1"
}

start() {
  keys=$1 port=$2 installer=$3 setup=${4:-}
  rm -rf "$dir"
  mkdir -p "$dir/root/webos/installer" "$dir/root/pkg" "$dir/root/tampered" "$dir/root/text" \
    "$dir/root/setup" "$dir/tmp"
  cd "$dir"
  bash "$testbed/release-host/make-certs.sh" "$dir" "$keys"
  publish_feed webos com.zelq.iptvplayer 2.0.0
  publish_feed samsung zelqIPTVpl.VADIZIVUZadado 5.1

  # minisign's own trusted comment names the file it signed: the Windows package of 0.3.1.
  local name=zelq-tv-install-0.3.1-windows-x86_64-setup.exe
  cp "$installer" "root/pkg/$name"
  minisign -S -s "$keys/update.key" -m "root/pkg/$name" -x package.minisig >/dev/null
  publish_update latest.json "/pkg/$name" package.minisig
  cp "root/pkg/$name" "root/tampered/$name"
  printf 'x' >>"root/tampered/$name"
  publish_update tampered.json "/tampered/$name" package.minisig
  echo "not a program" >"root/text/$name"
  minisign -S -s "$keys/update.key" -m "root/text/$name" -x text.minisig >/dev/null
  publish_update not-a-program.json "/text/$name" text.minisig
  if [ -n "$setup" ]; then
    cp "$setup" "root/setup/$name"
    minisign -S -s "$keys/update.key" -m "root/setup/$name" -x setup.minisig >/dev/null
    publish_update setup.json "/setup/$name" setup.minisig
  fi

  sed -e "s|@DIR@|$dir|g" -e "s|@ROOT@|$dir/root|g" -e "s|@KEYS@|$keys|g" -e "s|@PORT@|$port|g" \
    -e "s|@UNTRUSTED_PORT@|$((port + 1))|g" -e "s|@MISMATCH_PORT@|$((port + 2))|g" \
    "$testbed/release-host/nginx.conf.in" >nginx.conf
  # Its own session, and no stream of ctest's: ctest waits for a test's output to close.
  setsid /usr/sbin/nginx -p "$dir/" -c "$dir/nginx.conf" -e "$dir/error.log" \
    </dev/null >"$dir/nginx.out" 2>&1 &
  echo $! >server.pid
  local deadline=$((SECONDS + 10)) p
  for p in "$port" $((port + 1)) $((port + 2)); do
    until (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; do
      if ((SECONDS > deadline)) || ! kill -0 "$(cat server.pid)" 2>/dev/null; then
        echo "nginx did not start:" >&2
        cat error.log nginx.out >&2 2>/dev/null || true
        return 1
      fi
      sleep 0.02
    done
  done
  echo "release host on https://127.0.0.1:$port"
}

stop() {
  [ -f "$dir/server.pid" ] || return 0
  kill "$(cat "$dir/server.pid")" 2>/dev/null || true
  rm -f "$dir/server.pid"
}

case $command in
  start) start "$3" "$4" "$5" "${6:-}" ;;
  stop) stop ;;
  *) echo "usage: release_host.sh start DIR KEYS PORT INSTALLER [SETUP] | stop DIR" >&2; exit 2 ;;
esac
