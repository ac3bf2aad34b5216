#!/usr/bin/env bash
# The simulated Samsung television (testbed/samsung-tv) and each of its switches, seen from a
# client in its network namespace: its description on 8001 and its debug port 26101. Needs root
# for the namespace (exit 77 without).
# Usage: samsung_tv_test.sh TESTBED_DIR NODE
set -euo pipefail
testbed=$1 node=$2
source "$testbed/netns.sh"
if ! netns_possible; then
  echo "needs root for a network namespace"
  exit 77
fi
bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-sgsim-  # namespaces of runs killed outright
ns=zelq-sgsim-$$
dir=$(mktemp -d)
tv=$dir/tv ip=192.168.77.40 me=192.168.77.1 asleep=192.168.77.98
cleanup() {
  bash "$testbed/samsung-tv/samsung-tv.sh" down "$tv" 2>/dev/null || true
  netns_down "$ns"
  rm -rf "$dir"
}
trap cleanup EXIT

netns_up "$ns" "$me/24"
ip -n "$ns" addr add "$ip/24" dev v1
netns_silent "$ns" "$asleep"
bash "$testbed/samsung-tv/samsung-tv.sh" up "$ns" "$tv" "$ip" "$me"

status=0
source "$(dirname "$0")/lib.sh"
# GET http://TV:8001/PATH within SECONDS (2): headers and body in $dir; prints the status (000:
# no answer).
get() {
  in_ns curl -s -m "${2:-2}" -D "$dir/headers" -o "$dir/body" -w '%{http_code}' \
    "http://$ip:8001$1" || true
}
# A field of the last body, as JSON ("device.developerMode" prints "1" with its quotes).
field() {
  "$node" -e 'let v = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    for (const k of process.argv[2].split(".")) v = v[k];
    console.log(JSON.stringify(v));' "$dir/body" "$1"
}

echo "== on, in developer mode, given this computer"
check "8001 and 26101 accept" '[ "$(port $ip 8001)" = open ] && [ "$(port $ip 26101)" = open ]'
check "GET /api/v2/ answers 200 with JSON" \
  '[ "$(get /api/v2/)" = 200 ] && grep -qi "^content-type: application/json; charset=utf-8" "$dir/headers"'
check "the document has a TV's top level" \
  '[ "$(field type)" = "\"Samsung SmartTV\"" ] && [ "$(field uri)" = "\"http://$ip:8001/api/v2/\"" ] &&
   [ "$(field version)" = "\"2.0.25\"" ] && [ "$(field device.ip)" = "\"$ip\"" ] &&
   [ "$(field device.OS)" = "\"Tizen\"" ]'
check "every value of device is a string, as a TV sends it" \
  '"$node" -e "const d = JSON.parse(require(\"fs\").readFileSync(process.argv[1])).device;
    process.exit(Object.values(d).every((v) => typeof v === \"string\") ? 0 : 1)" "$dir/body"'
check "developer mode is on, given this computer" \
  '[ "$(field device.developerMode)" = "\"1\"" ] && [ "$(field device.developerIP)" = "\"$me\"" ]'
check "other paths are 404 (/api/v2 needs its slash)" '[ "$(get /api/v2)" = 404 ] && [ "$(get /)" = 404 ]'
check "a query changes nothing" '[ "$(get "/api/v2/?x=1")" = 200 ] && [ "$(field device.OS)" = "\"Tizen\"" ]'
check "each request is logged" 'grep -qx "GET /api/v2/" "$tv/api.log"'

echo "== developer mode off (faults/developer-mode-off)"
touch "$tv/faults/developer-mode-off"
check "the document says it is off, given nobody" \
  '[ "$(get /api/v2/)" = 200 ] && [ "$(field device.developerMode)" = "\"0\"" ] &&
   [ "$(field device.developerIP)" = "\"0.0.0.0\"" ]'
check "26101 closes and refuses" 'port_is "$tv" 26101 closed && [ "$(port $ip 26101)" = refused ]'
check "8001 still accepts" '[ "$(port $ip 8001)" = open ]'
rm "$tv/faults/developer-mode-off"
check "cleared, it is on again, and 26101 reopens" \
  'port_is "$tv" 26101 open && [ "$(port $ip 26101)" = open ] &&
   get /api/v2/ >/dev/null && [ "$(field device.developerMode)" = "\"1\"" ]'

echo "== another computer's address (faults/other-computer)"
touch "$tv/faults/other-computer"
check "empty, the document names 10.77.0.50" \
  'get /api/v2/ >/dev/null && [ "$(field device.developerIP)" = "\"10.77.0.50\"" ] &&
   [ "$(field device.developerMode)" = "\"1\"" ]'
echo 192.168.77.23 > "$tv/faults/other-computer"
check "holding an address, the document names it" \
  'get /api/v2/ >/dev/null && [ "$(field device.developerIP)" = "\"192.168.77.23\"" ]'
check "26101 still accepts" '[ "$(port $ip 26101)" = open ]'
rm "$tv/faults/other-computer"
check "cleared, this computer again" \
  'get /api/v2/ >/dev/null && [ "$(field device.developerIP)" = "\"$me\"" ]'

echo "== the debug port closed until the TV is unplugged (faults/debug-port-closed)"
touch "$tv/faults/debug-port-closed"
check "26101 closes and refuses" 'port_is "$tv" 26101 closed && [ "$(port $ip 26101)" = refused ]'
check "developer mode is still on" \
  'get /api/v2/ >/dev/null && [ "$(field device.developerMode)" = "\"1\"" ]'
# Set at the last moment before a connection, a switch is never missed: the port may not have
# closed yet, but no connection stays open.
read -r reopened served < <(last_moment_switch "$tv" "$ip" 26101 debug-port-closed)
check "cleared, 26101 reopens each time ($reopened of 20)" '[ "$reopened" = 20 ]'
check "set, a connection right after is refused or reset ($served of 20 were served)" '[ "$served" = 0 ]'
rm "$tv/faults/debug-port-closed"
check "cleared, 26101 accepts again" 'port_is "$tv" 26101 open && [ "$(port $ip 26101)" = open ]'

echo "== a web service that misbehaves"
touch "$tv/faults/api-silent"
check "api-silent: no answer within 1 s" '[ "$(get /api/v2/ 1)" = 000 ]'
rm "$tv/faults/api-silent"
touch "$tv/faults/api-endless"
check "api-endless: 200, and more than 1 MiB within 1 s" \
  '[ "$(get /api/v2/ 1)" = 200 ] && [ "$(stat -c %s "$dir/body")" -gt 1048576 ]'
rm "$tv/faults/api-endless"
printf '{"device":{"developerMode":1' > "$tv/faults/api-body"
check "api-body: its bytes are the body" \
  '[ "$(get /api/v2/)" = 200 ] && cmp -s "$dir/body" "$tv/faults/api-body"'
rm "$tv/faults/api-body"
check "cleared, the document again" \
  '[ "$(get /api/v2/)" = 200 ] && [ "$(field device.developerMode)" = "\"1\"" ]'

echo "== asleep (an address where nobody answers)"
# Longer than ARP takes to give up (3 s) on an address where nobody is: then "unreachable".
check "8001 at $asleep: no answer in 4 s, not even a refusal" '[ "$(port $asleep 8001 4)" = silent ]'
check "26101 at $asleep: no answer" '[ "$(port $asleep 26101)" = silent ]'
exit "$status"
