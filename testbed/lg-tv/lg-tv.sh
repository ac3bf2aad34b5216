#!/usr/bin/env bash
# A simulated LG webOS television in Developer Mode, inside an existing network namespace:
# Debian's OpenSSH server on TV_IP:9922 admitting only "prisoner" with the TV's key, and a key
# server on TV_IP:9991 handing out that key encrypted with the passphrase. The TV's users,
# /media/developer and its luna-send-pub exist only in its own mount namespace.
#
#   lg-tv.sh up NAMESPACE STATE_DIR TV_IP PASSPHRASE   (returns once both ports answer)
#   lg-tv.sh down STATE_DIR
#   lg-tv.sh sweep PREFIX   (removes namespaces PREFIX<pid> whose process <pid> is gone, with
#                            everything still running in them: what a killed run left behind)
#
# Fault switches are files: STATE/faults/{install-fail-once,install-fail,install-no-final-state,
# launch-fail}, and STATE/webos_rsa.off (the key server switched off). What the TV did is in
# STATE/installed.json, STATE/launched.log, STATE/luna.log and STATE/commands.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

case ${1:?up|down} in
up)
  ns=$2 state=$3 ip=$4 passphrase=$5
  mkdir -p "$state"/{etc,media/developer,overlay/upper,overlay/work,faults}
  chmod 755 "$state"
  chown 10077:10077 "$state/media/developer"
  ssh-keygen -q -t rsa -b 2048 -m PEM -N "$passphrase" -C prisoner@lg-tv -f "$state/webos_rsa"
  cp "$state/webos_rsa.pub" "$state/authorized_keys"
  ssh-keygen -q -t ed25519 -N '' -f "$state/ssh_host_ed25519_key"
  sed "s#@STATE@#$state#g" "$here/luna-send-pub.js" > "$state/overlay/upper/luna-send-pub"
  sed "s#@STATE@#$state#g" "$here/login-shell.sh" > "$state/overlay/upper/lg-tv-shell"
  chmod 755 "$state/overlay/upper/luna-send-pub" "$state/overlay/upper/lg-tv-shell"
  echo '[]' > "$state/installed.json"
  touch "$state"/{luna.log,commands.log,launched.log}
  chown 10077:10077 "$state"/{installed.json,luna.log,commands.log,launched.log}
  chmod 777 "$state/faults"
  cat > "$state/sshd_config" <<CONFIG
Port 9922
ListenAddress $ip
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
  for _ in $(seq 100); do
    if ip netns exec "$ns" bash -c "exec 3<>/dev/tcp/$ip/9922 && exec 4<>/dev/tcp/$ip/9991" 2>/dev/null; then exit 0; fi
    sleep 0.1
  done
  echo "the simulated TV did not start" >&2
  cat "$state/tv-init.log" "$state/sshd.log" >&2 2>/dev/null || true
  exit 1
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
  for name in sshd keyserver tv-init; do
    [ -f "$state/$name.pid" ] && kill -9 "$(cat "$state/$name.pid")" 2>/dev/null || true
  done
  ;;
esac
