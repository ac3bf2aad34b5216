#!/usr/bin/env bash
# Runs the LG install scenario in the real window, inside a network namespace of its own where
# a television's developer port listens on 10.77.0.1:9922; the webOS tools are the fakes of
# testbed/fake-lg-cli run by the real Node. Needs root; exits 77 (skipped) without.
# Usage: run-lg-install.sh HOST HARNESS SCENARIO TESTBED_DIR NODE
set -euo pipefail
host=$1 harness=$2 scenario=$3 testbed=$4 node=$5
source "$testbed/netns.sh"
if ! netns_possible; then
  echo "needs root for a network namespace"
  exit 77
fi
bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-gui-  # namespaces of runs killed outright
ns=zelq-gui-$$
dir=$(mktemp -d)
cleanup() {
  netns_down "$ns"
  rm -rf "$dir"
}
trap cleanup EXIT

netns_up "$ns" 10.77.0.1/24

# The television's developer port: accepts and forgets.
ip netns exec "$ns" "$node" -e \
  "require('net').createServer((s) => s.destroy()).listen(9922, '10.77.0.1', () => console.log('ready'))" \
  > "$dir/tv.out" &
for _ in $(seq 100); do grep -q ready "$dir/tv.out" 2>/dev/null && break; sleep 0.05; done

res=$dir/resources
bin=$res/runtime/node_modules/@webos-tools/cli/bin
mkdir -p "$bin" "$res/payload" "$dir/home" "$dir/tmp"
ln -s "$node" "$res/runtime/node"
for tool in ares-setup-device ares-novacom ares-install ares-launch; do
  cp "$testbed/fake-lg-cli/ares.js" "$bin/$tool.js"
done
head -c 50000 /dev/urandom > "$res/payload/zelq-tv.ipk"
printf '{"appId":"com.zelq.iptvplayer","sha256":"%s"}' "$(sha256sum "$res/payload/zelq-tv.ipk" | cut -d' ' -f1)" \
  > "$res/payload/manifest.json"

status=0
ip netns exec "$ns" env HOME="$dir/home" TMPDIR="$dir/tmp" FAKE_LG_LOG="$dir/calls.jsonl" \
  WEBKIT_DISABLE_COMPOSITING_MODE=1 \
  xvfb-run -a -s "-screen 0 1280x800x24" \
  "$host" --harness "$harness" --scenario "$scenario" --resources "$res" || status=$?

# What the backend did, seen from outside.
check() { if eval "$2"; then echo "PASS $1"; else echo "FAIL $1"; status=1; fi; }
check "the four webOS tools ran in order, Developer Mode renewed before the launch" \
  '[ "$(grep -o "\"kind\":\"[a-z-]*\"" "$dir/calls.jsonl" | tr "\n" " ")" = "\"kind\":\"ares-setup-device\" \"kind\":\"ares-novacom\" \"kind\":\"ares-install\" \"kind\":\"ares-launch-devmode\" \"kind\":\"ares-launch\" " ]'
check "the television was remembered" 'grep -q "\"installed_version\": \"incluida\"" "$dir/home/.local/share/ZELQ TV INSTALL/tv.json"'
check "no session folder is left" '[ -z "$(ls -A "$dir/home/.local/share/ZELQ TV INSTALL/Sessions" 2>/dev/null)" ]'
# This user's own folder in the temporary folder stays, empty.
check "no package file is left" '[ -z "$(ls -A "$dir/tmp" | grep -vx "zelq-tv-install-$(id -u)")" ] &&
  [ -z "$(ls -A "$dir/tmp/zelq-tv-install-$(id -u)" 2>/dev/null)" ]'
exit "$status"
