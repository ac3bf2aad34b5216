#!/usr/bin/env bash
# A simulated LG webOS television in Developer Mode, inside an existing network namespace, at
# TV_IP: its own ports 3000 and 3001 (they answer whenever the TV is on), Debian's OpenSSH server
# on 9922 admitting only "prisoner" with the TV's key, and a key server on 9991 handing out that
# key encrypted with the passphrase (ports.js). The TV's users, /media/developer and its
# luna-send-pub exist only in its own mount namespace.
#
#   lg-tv.sh up NAMESPACE STATE_DIR TV_IP PASSPHRASE   (returns once its four ports are open)
#   lg-tv.sh down STATE_DIR
#   lg-tv.sh sweep PREFIX   (removes namespaces PREFIX<pid> whose process <pid> is gone, with
#                            everything still running in them: what a killed run left behind)
#
# Switches are files, created (touch) to set and removed to clear, at any time. luna-send-pub
# follows them at its next call. The ports follow them at once: no connection made after a switch
# is set is ever served (until the port has closed, it is reset as soon as it is accepted), and
# STATE/ports ("PORT open|closed" a line, rewritten whole) shows when a port has closed or opened
# again, for a test that needs a refusal, not merely no service, or a port open again
# (../tv-port.js).
#   STATE/faults/devmode-off   Developer Mode off: 9922 and 9991 refuse connections (as on a TV
#                              whose Developer Mode session ended); 3000 and 3001 still answer
#   STATE/webos_rsa.off        Key Server off: 9991 refuses connections (ares-novacom --getkey
#                              fails: "Failed to get ssh private key")
#   STATE/faults/extend-fail   the TV refuses the Developer Mode extension: launching
#                              com.palmdts.devmode answers {"returnValue":false,"errorCode":-1,
#                              "errorText":"Failed to launch com.palmdts.devmode"}, so ares-launch
#                              exits 255 with that text
#   STATE/faults/install-fail-once, install-fail, install-no-final-state, launch-fail
#                              the install fails once, always, or never ends; our app's launch
#                              fails (luna-send-pub.js)
# Asleep is no switch of this TV but an address where nobody answers: every packet sent there is
# dropped without a trace (a permanent neighbour entry with a hardware address nobody has), as with
# a TV that went to sleep while this computer still knows its hardware address. Chosen because
# only the client's own time limit ends a connection there: the worst case for a check that must
# answer in time, and the same on every run. An address where nobody is, without that entry, ends
# differently, on a kernel timer: "No route to host" once ARP gives up (about 3 s). Use
# NetNamespace::silent_address (10.77.0.98) in the C++ tests, `netns_silent NS ADDRESS` of
# ../netns.sh in shell tests.
#
# What the TV did: STATE/installed.json (its applications), STATE/launched.log (launches of
# them), STATE/devmode-extend.log (a JSON line per launch of the Developer Mode app:
# {"params":{"extend":true,"displayAffinity":0},"extended":true}), STATE/luna.log (every
# luna-send-pub call), STATE/commands.log (every remote command), STATE/keyserver.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tv-port.sh"

case ${1:?up|down} in
up)
  ns=$2 state=$3 ip=$4 passphrase=$5
  mkdir -p "$state"/{etc,media/developer,overlay/upper,overlay/work,faults}
  chmod 755 "$state"
  rm -f "$state/ports"
  chown 10077:10077 "$state/media/developer"
  ssh-keygen -q -t rsa -b 2048 -m PEM -N "$passphrase" -C prisoner@lg-tv -f "$state/webos_rsa"
  cp "$state/webos_rsa.pub" "$state/authorized_keys"
  ssh-keygen -q -t ed25519 -N '' -f "$state/ssh_host_ed25519_key"
  sed "s#@STATE@#$state#g" "$here/luna-send-pub.js" > "$state/overlay/upper/luna-send-pub"
  sed "s#@STATE@#$state#g" "$here/login-shell.sh" > "$state/overlay/upper/lg-tv-shell"
  chmod 755 "$state/overlay/upper/luna-send-pub" "$state/overlay/upper/lg-tv-shell"
  echo '[]' > "$state/installed.json"
  touch "$state"/{luna.log,commands.log,launched.log,devmode-extend.log}
  chown 10077:10077 "$state"/{installed.json,luna.log,commands.log,launched.log,devmode-extend.log}
  chmod 777 "$state/faults"
  cat > "$state/sshd_config" <<CONFIG
HostKey $state/ssh_host_ed25519_key
PidFile none
AuthorizedKeysFile $state/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin no
AllowUsers prisoner
UseDNS no
Subsystem sftp internal-sftp
CONFIG
  setsid ip netns exec "$ns" "$here/tv-init.sh" "$state" "$ip" "$here" > "$state/tv-init.log" 2>&1 < /dev/null &
  echo $! > "$state/tv-init.pid"
  tv_wait_open "$state" "$state/tv-init.log"
  ;;
sweep)
  for name in $(ip netns list | awk '{print $1}' | grep "^$2[0-9][0-9]*$" || true); do
    kill -0 "${name#"$2"}" 2>/dev/null && continue
    for pid in $(ip netns pids "$name" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
    ip netns del "$name" 2>/dev/null || true
  done
  ;;
down)
  state=$2
  # tv-init leads the process group of everything the TV runs.
  [ -f "$state/tv-init.pid" ] && kill -9 -- "-$(cat "$state/tv-init.pid")" 2>/dev/null || true
  for name in ports tv-init; do
    [ -f "$state/$name.pid" ] && kill -9 "$(cat "$state/$name.pid")" 2>/dev/null || true
  done
  ;;
esac
