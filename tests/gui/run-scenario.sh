#!/usr/bin/env bash
# Runs one GUI scenario in the real window under Xvfb, with a throw-away HOME that holds a saved
# television. Usage: run-scenario.sh HOST HARNESS SCENARIO [extra host options]
set -euo pipefail
host=$1 harness=$2 scenario=$3
shift 3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.local/share/ZELQ TV INSTALL"
printf '{\n  "ip": "192.168.1.20",\n  "installed_version": "1.2",\n  "brand": "lg"\n}' \
  > "$home/.local/share/ZELQ TV INSTALL/tv.json"
export HOME=$home WEBKIT_DISABLE_COMPOSITING_MODE=1
# Xvfb's own output is not part of the test.
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  "$host" --harness "$harness" --scenario "$scenario" "$@"
