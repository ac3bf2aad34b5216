# Sourced by the simulated televisions' scripts: the shell side of tv-port.js.
# tv_wait_open STATE LOG: waits up to 10 s until the television in STATE has opened every one of
# its ports (STATE/ports); else shows LOG and fails.
tv_wait_open() {
  for _ in $(seq 100); do
    [ -s "$1/ports" ] && ! grep -q closed "$1/ports" && return 0
    sleep 0.1
  done
  echo "the simulated television did not start" >&2
  cat "$2" >&2 2>/dev/null || true
  return 1
}
