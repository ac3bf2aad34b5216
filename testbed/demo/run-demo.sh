#!/usr/bin/env bash
# Starts a testbed build of the application against stand-ins for the outside world, for a machine
# with no television: a local release host at the build's default address (127.0.0.1:47831)
# serving signed feeds for both televisions, a simulated Samsung tool that finds one television,
# and, as root, a simulated LG television and that Samsung television in a network namespace of
# their own (the application runs inside it). Nothing outside BUILD_DIR/demo changes; the
# remembered television stays there too.
# Usage: run-demo.sh BUILD_DIR [application options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
testbed=$(dirname "$here")
build=$(cd "$1" && pwd)
shift

source "$testbed/netns.sh"
keys=$build/testbed-keys
# The build's default release host is where the local one must listen.
port=$(sed -n 's/^ZELQ_TESTBED_PORT:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null)
[ -n "$port" ] || { echo "run-demo: $build is not a testbed build" >&2; exit 1; }
lg_ip=10.77.0.2
lg_passphrase=A1B2C3
samsung_ip=192.168.77.40
for needed in "$keys/feed.key" "$build/resources/payload/zelq-tv.ipk" "$build/zelq-tv-install" \
  "$build/zelq-release"; do
  [ -e "$needed" ] || { echo "run-demo: $needed is missing (a testbed build makes it)" >&2; exit 1; }
done

demo=$build/demo
run=$(mktemp -d)
chmod 755 "$run"
ns=
as_root=false
netns_possible && as_root=true

app=
cleanup() {
  set +e
  if [ -n "$app" ]; then
    kill -TERM -- "-$app" 2>/dev/null
    wait "$app" 2>/dev/null
  fi
  [ -f "$run/nginx.pid" ] && kill "$(cat "$run/nginx.pid")" 2>/dev/null || true
  if [ -n "$ns" ]; then
    bash "$testbed/lg-tv/lg-tv.sh" down "$run/tv" 2>/dev/null || true
    bash "$testbed/samsung-tv/samsung-tv.sh" down "$run/samsung-tv" 2>/dev/null || true
    netns_down "$ns"
  fi
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The application folder: the program with a resource folder beside it that holds this build's
# runtime and LG package, and the simulated Samsung tool with a package of its own.
mkdir -p "$demo/app/resources/samsung" "$demo/home"
ln -f "$build/zelq-tv-install" "$demo/app/zelq-tv-install" 2>/dev/null ||
  cp -f "$build/zelq-tv-install" "$demo/app/zelq-tv-install"
ln -sfn "$build/resources/runtime" "$demo/app/resources/runtime"
ln -sfn "$build/resources/payload" "$demo/app/resources/payload"
cp -f "$testbed/fake-samsung/apps2samsung-cli-x64" "$demo/app/resources/samsung/"
[ -f "$demo/app/resources/samsung/VADIZIVUZadado.wgt" ] ||
  head -c 20000 /dev/urandom > "$demo/app/resources/samsung/VADIZIVUZadado.wgt"
printf '2.4.0\n' > "$demo/app/resources/samsung/version.txt"

# What the simulated Samsung tool answers: one television found, and an install that talks.
cat > "$run/samsung.json" <<JSON
{"scan":[{"lines":[{"out":"{\"ok\":true,\"tvs\":[{\"ip\":\"$samsung_ip\",\"developerMode\":true,\"ready\":true}],\"localIp\":\"192.168.77.1\",\"blockedByOs\":false}"}]}],
 "install":[{"lines":[{"err":"Checking the TV","delayMs":600},{"err":"Installing on TV $samsung_ip","delayMs":1200},
                      {"err":"Launching the app","delayMs":800}]}],
 "installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 2.5.0"}]}]}
JSON

# The release host, made by the release kit as a maker makes one: signed feeds naming newer
# packages than the shipped ones, and an installer update that offers nothing newer than this
# build (its own version, with a placeholder package). Checked by the kit before it is served.
root=$run/www
mkdir -p "$run/tmp" "$run/packages"
kit=$build/zelq-release
version=$(sed -n 's/.*app_version = "\(.*\)";/\1/p' "$build/config/generated/config/version.hpp")
"$kit" feed --keys "$keys" --brand webos --package "$build/resources/payload/zelq-tv.ipk" \
  --url "https://127.0.0.1:$port/webos/zelq-tv-1.4.0.ipk" --version 1.4.0 \
  --app-id com.zelq.iptvplayer --notes "Demo release" --out "$root" >/dev/null
"$kit" feed --keys "$keys" --brand samsung \
  --package "$demo/app/resources/samsung/VADIZIVUZadado.wgt" \
  --url "https://127.0.0.1:$port/samsung/zelq-tv-2.5.0.wgt" --version 2.5.0 \
  --app-id zelqIPTVpl.VADIZIVUZadado --notes "Demo release" --out "$root" >/dev/null
# The placeholder is still a folder the installer would take: a program and the mark naming it.
mark=$(sed -n 's/.*app_folder_mark = "\(.*\)";/\1/p' "$build/config/generated/config/identity.hpp")
mkdir -p "$run/packages/folder"
printf '#!/bin/sh\n' > "$run/packages/folder/zelq-tv-install"
chmod 755 "$run/packages/folder/zelq-tv-install"
printf '%s\n' zelq-tv-install "$mark" > "$run/packages/folder/$mark"
placeholder=$run/packages/zelq-tv-install-$version-linux-x86_64.tar.gz
tar -czf "$placeholder" -C "$run/packages/folder" zelq-tv-install "$mark"
"$kit" update --keys "$keys" --version "$version" --url-base "https://127.0.0.1:$port" \
  --out "$root" "$placeholder" >/dev/null
"$kit" check --keys "$keys" "$root" >/dev/null ||
  { "$kit" check --keys "$keys" "$root"; echo "run-demo: the release does not check" >&2; exit 1; }
cat > "$run/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $run/nginx.pid;
error_log $run/nginx-error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $run/tmp;
  proxy_temp_path $run/tmp;
  fastcgi_temp_path $run/tmp;
  uwsgi_temp_path $run/tmp;
  scgi_temp_path $run/tmp;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $keys/server.pem;
    ssl_certificate_key $keys/server.key;
    root $root;
  }
}
CONF

in_world=()
if $as_root; then
  bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-demo-
  ns=zelq-demo-$$
  netns_up "$ns" 10.77.0.1/24 192.168.77.1/24
  ip -n "$ns" addr add "$lg_ip/24" dev v1
  ip -n "$ns" addr add "$samsung_ip/24" dev v1
  bash "$testbed/lg-tv/lg-tv.sh" up "$ns" "$run/tv" "$lg_ip" "$lg_passphrase"
  # In developer mode, given this computer's address (what the Samsung tool reports as local).
  bash "$testbed/samsung-tv/samsung-tv.sh" up "$ns" "$run/samsung-tv" "$samsung_ip" 192.168.77.1
  in_world=(ip netns exec "$ns")
fi
"${in_world[@]}" nginx -e "$run/nginx-error.log" -c "$run/nginx.conf" 2>/dev/null &
for _ in $(seq 50); do
  "${in_world[@]}" bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null && break
  sleep 0.1
done

display=$'\n'
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=$'\n  There is no display here: the window opens on a virtual one (Xvfb).\n'
fi
cat <<TEXT

  No television is needed: this run uses simulated ones.
    Release host  https://127.0.0.1:$port (a local one, this build's default address)
    Samsung       "Find my TV" finds $samsung_ip (a simulated Samsung tool)
TEXT
if $as_root; then
  cat <<TEXT
    LG webOS      IP $lg_ip, passphrase $lg_passphrase (a simulated television, with LG's real
                  webOS tools; it and this window share network namespace $ns)
                  (its switches: testbed/lg-tv/lg-tv.sh; its state: $run/tv)
    Samsung TV    a simulated television at $samsung_ip, for "Check the TV"
                  (its switches: testbed/samsung-tv/samsung-tv.sh; its state: $run/samsung-tv)
TEXT
else
  cat <<TEXT
    LG webOS      not simulated: the simulated LG television needs root for a network namespace
                  (run this command as root to include it)
TEXT
fi
cat <<TEXT
  The remembered television is kept in $demo/home.
  To use a real television instead: bash scripts/run-app.sh --real
$display
TEXT

launch=(env HOME="$demo/home" FAKE_SAMSUNG_SCENARIO="$run/samsung.json"
  FAKE_SAMSUNG_LOG="$run/samsung.jsonl" "$demo/app/zelq-tv-install" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  launch=(xvfb-run -a -s "-screen 0 1280x800x24" "${launch[@]}")
fi
# In the background and in a session of its own, so that a signal to this script is handled at
# once and ends the window, the virtual display and everything else they started.
setsid "${in_world[@]}" "${launch[@]}" &
app=$!
status=0
wait "$app" || status=$?
app=
exit "$status"
