# Sourced by the release-shaped suite's scripts: checks that print what they found.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() {  # DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
not() { ! "$@"; }
wait_for() {  # SECONDS COMMAND...: until COMMAND succeeds, else status 1
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS > deadline)); then return 1; fi
    sleep 0.25
  done
}
# Whether FILE holds a line that matches the extended regular expression.
has_line() { grep -Eq -- "$2" "$1"; }
# How many lines of FILE match.
count_lines() { grep -Ec -- "$2" "$1" || true; }
