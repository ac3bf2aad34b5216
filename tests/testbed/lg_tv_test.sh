#!/usr/bin/env bash
# The simulated LG television (testbed/lg-tv) and each of its switches, seen from a client in its
# network namespace: its ports, and LG's real webOS tools from this build's resource folder
# (setup, key fetch, the Developer Mode extension). Needs root for the namespace (exit 77 without).
# Usage: lg_tv_test.sh TESTBED_DIR RESOURCES_DIR
set -euo pipefail
testbed=$1 resources=$2
source "$testbed/netns.sh"
if ! netns_possible; then
  echo "needs root for a network namespace"
  exit 77
fi
bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-lgsim-
ns=zelq-lgsim-$$
dir=$(mktemp -d)
chmod 755 "$dir"
tv=$dir/tv ip=10.77.0.2 asleep=10.77.0.98
cleanup() {
  bash "$testbed/lg-tv/lg-tv.sh" down "$tv" 2>/dev/null || true
  netns_down "$ns"
  rm -rf "$dir"
}
trap cleanup EXIT

netns_up "$ns" 10.77.0.1/24
ip -n "$ns" addr add "$ip/24" dev v1
netns_silent "$ns" "$asleep"
bash "$testbed/lg-tv/lg-tv.sh" up "$ns" "$tv" "$ip" A1B2C3

status=0 node=$resources/runtime/node
source "$(dirname "$0")/lib.sh"
key_server() { in_ns curl -s -o /dev/null -w '%{http_code}' -m 2 -I "http://$ip:9991/webos_rsa" || true; }

# LG's real tools, as the program runs them, with a HOME of their own.
home=$dir/home
mkdir -p "$home"
ares() {
  local tool=$1
  shift
  in_ns env HOME="$home" APPDATA="$home" USERPROFILE="$home" "$resources/runtime/node" \
    --preserve-symlinks --preserve-symlinks-main \
    "$resources/runtime/node_modules/@webos-tools/cli/bin/$tool.js" "$@" </dev/null >"$dir/out" 2>&1
}
extend() { ares ares-launch --device tv com.palmdts.devmode -p '{"extend":true}'; }
extensions() { wc -l <"$tv/devmode-extend.log"; }
last_extension() { tail -n 1 "$tv/devmode-extend.log"; }

ares ares-setup-device --add tv -i "host=$ip" -i port=9922 -i username=prisoner

echo "== on, in Developer Mode"
check "3000 and 3001 accept" '[ "$(port $ip 3000)" = open ] && [ "$(port $ip 3001)" = open ]'
check "STATE/ports says all four are open" \
  '[ "$(cat "$tv/ports")" = "$(printf "3000 open\n3001 open\n9922 open\n9991 open")" ]'
check "9922 speaks SSH" '[ "$(port $ip 9922)" = SSH-2.0- ]'
check "the key server gives the key" '[ "$(key_server)" = 200 ]'
check "ares-novacom fetches the key" 'ares ares-novacom --device tv --getkey --passphrase A1B2C3'
check "ares-launch extends Developer Mode" \
  'extend && grep -q "Launched application com.palmdts.devmode" "$dir/out"'
check "the extension is recorded with its params" \
  '[ "$(cat "$tv/devmode-extend.log")" = "{\"params\":{\"extend\":true,\"displayAffinity\":0},\"extended\":true}" ]'
check "a launch of the Developer Mode app is no launch of an application" '[ ! -s "$tv/launched.log" ]'
check "a launch without extend opens the app and extends nothing" \
  'ares ares-launch --device tv com.palmdts.devmode && last_extension | grep -q "\"extended\":false"'

echo "== the TV refuses the extension (faults/extend-fail)"
touch "$tv/faults/extend-fail"
check "ares-launch fails with the TV's text" \
  '! extend && grep -q "Failed to launch com.palmdts.devmode" "$dir/out"'
check "the refused call is recorded" \
  'last_extension | grep -q "\"params\":{\"extend\":true.*\"extended\":false"'
rm "$tv/faults/extend-fail"
check "cleared, it extends again" \
  'extend && [ "$(extensions)" = 4 ] && last_extension | grep -q "\"extended\":true"'

echo "== Developer Mode off (faults/devmode-off)"
touch "$tv/faults/devmode-off"
check "9922 and 9991 close" 'port_is "$tv" 9922 closed && port_is "$tv" 9991 closed'
check "and refuse" '[ "$(port $ip 9922)" = refused ] && [ "$(port $ip 9991)" = refused ]'
check "3000 and 3001 still accept" '[ "$(port $ip 3000)" = open ] && [ "$(port $ip 3001)" = open ]'
check "ares-launch fails" '! extend'
check "ares-novacom fails" '! ares ares-novacom --device tv --getkey --passphrase A1B2C3'
# Set at the last moment before a connection, a switch is never missed: the port may not have
# closed yet, but not one SSH greeting gets out.
read -r reopened served < <(last_moment_switch "$tv" "$ip" 9922 devmode-off)
check "cleared, 9922 reopens each time ($reopened of 20)" '[ "$reopened" = 20 ]'
check "set, a connection right after is refused or reset ($served of 20 were served)" '[ "$served" = 0 ]'
rm "$tv/faults/devmode-off"
port_is "$tv" 9922 open && port_is "$tv" 9991 open
check "cleared, 9922 speaks SSH again" '[ "$(port $ip 9922)" = SSH-2.0- ]'
check "cleared, the key server answers again" '[ "$(key_server)" = 200 ]'

echo "== Key Server off (webos_rsa.off)"
touch "$tv/webos_rsa.off"
check "9991 closes and refuses" 'port_is "$tv" 9991 closed && [ "$(port $ip 9991)" = refused ]'
check "9922 still speaks SSH" '[ "$(port $ip 9922)" = SSH-2.0- ]'
check "ares-novacom fails to get the key" \
  '! ares ares-novacom --device tv --getkey --passphrase A1B2C3 && grep -q "Failed to get ssh private key" "$dir/out"'
rm "$tv/webos_rsa.off"
check "cleared, the key server answers again" 'port_is "$tv" 9991 open && [ "$(key_server)" = 200 ]'

echo "== asleep (an address where nobody answers)"
# Longer than ARP takes to give up (3 s) on an address where nobody is: then "unreachable".
check "3000 at $asleep: no answer in 4 s, not even a refusal" '[ "$(port $asleep 3000 4)" = silent ]'
for p in 3001 9922 9991; do
  check "$p at $asleep: no answer" '[ "$(port $asleep $p)" = silent ]'
done
before=$(extensions)
check "ares-launch to a TV asleep fails" \
  'ares ares-setup-device --add sleeper -i "host=$asleep" -i port=9922 -i username=prisoner &&
   ! ares ares-launch --device sleeper com.palmdts.devmode -p "{\"extend\":true}"'
check "and reached nothing" '[ "$(extensions)" = "$before" ]'
exit "$status"
