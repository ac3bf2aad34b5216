# Sourced by the scripts that run the window in a world of its own (the GUI tests, the demo): a
# network namespace with a veth pair kept inside it, so that addresses on both ends are reachable
# from within and nothing leaves the namespace.
# netns_possible ; netns_up NS ADDR_ON_V0... ; netns_down NS (kills whatever still runs in it)
# netns_silent NS ADDRESS: an address in one of the namespace's subnets where nobody answers and
# nothing comes back (a television asleep): packets to it go to a hardware address nobody has and
# vanish, so connections time out; not one of the namespace's own addresses.
netns_possible() {
  [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null
}

netns_up() {
  local ns=$1 addr
  shift
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip -n "$ns" link add v0 type veth peer name v1
  for addr in "$@"; do ip -n "$ns" addr add "$addr" dev v0; done
  ip -n "$ns" link set v0 up
  ip -n "$ns" link set v1 up
}

netns_down() {
  local pid
  for pid in $(ip netns pids "$1" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  ip netns del "$1" 2>/dev/null || true
}

netns_silent() {
  local dev
  for dev in v0 v1; do
    ip -n "$1" neigh replace "$2" lladdr 02:00:00:00:00:98 dev "$dev" nud permanent
  done
}
