#!/usr/bin/env bash
# A simulated Samsung Tizen television in developer mode, inside an existing network namespace, at
# TV_IP: its web service on 8001, whose GET /api/v2/ describes the TV (developer mode on, given
# DEVELOPER_IP, the computer it trusts), and its debug port 26101 (samsung-tv.js).
#
#   samsung-tv.sh up NAMESPACE STATE_DIR TV_IP DEVELOPER_IP   (returns once both ports are open)
#   samsung-tv.sh down STATE_DIR
#
# Switches are files, created (touch) to set and removed to clear, at any time. The document
# follows them at the next request. The ports follow them at once: no connection made after a
# switch is set is ever served (until the port has closed, it is reset as soon as it is accepted),
# and STATE/ports ("PORT open|closed" a line, rewritten whole) shows when a port has closed or
# opened again, for a test that needs a refusal, not merely no service, or a port open again
# (../tv-port.js).
#   STATE/faults/developer-mode-off  developer mode off: /api/v2/ says "developerMode": "0" and
#                                    "developerIP": "0.0.0.0" (whatever other-computer says);
#                                    26101 refuses connections (the debug port is open only in
#                                    developer mode)
#   STATE/faults/other-computer      developer mode given another computer's address: /api/v2/
#                                    says "developerIP": "10.77.0.50", or the address the file
#                                    holds (one line); 26101 still accepts
#   STATE/faults/debug-port-closed   26101 refuses connections while developer mode is on (a TV
#                                    that needs unplugging); 8001 and the document are unchanged
#   STATE/faults/api-silent          8001 accepts and reads the request but never answers
#   STATE/faults/api-endless         /api/v2/ answers 200 with a body that never ends (spaces)
#   STATE/faults/api-body            /api/v2/ answers 200 with this file's bytes as its body
# STATE/developer-ip holds DEVELOPER_IP; writing another address there changes it too.
# Asleep is no switch of this TV but an address where nobody answers, as for the LG one
# (../lg-tv/lg-tv.sh says which and why): NetNamespace::silent_address (10.77.0.98) in the C++
# tests, `netns_silent NS ADDRESS` of ../netns.sh in shell tests.
#
# What the TV saw: STATE/api.log (a line per request to 8001: method and path).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tv-port.sh"

case ${1:?up|down} in
up)
  ns=$2 state=$3 ip=$4 developer_ip=$5
  mkdir -p "$state/faults"
  rm -f "$state/ports"
  chmod 777 "$state/faults"
  echo "$developer_ip" > "$state/developer-ip"
  : > "$state/api.log"
  setsid ip netns exec "$ns" node "$here/samsung-tv.js" "$state" "$ip" > "$state/samsung-tv.log" 2>&1 < /dev/null &
  echo $! > "$state/samsung-tv.pid"
  tv_wait_open "$state" "$state/samsung-tv.log"
  ;;
down)
  state=$2
  [ -f "$state/samsung-tv.pid" ] && kill -9 "$(cat "$state/samsung-tv.pid")" 2>/dev/null || true
  ;;
esac
