# Sourced by the tests of the simulated televisions: what a client in the namespace $ns sees.
# Each test sets ns (its namespace), node (a Node to run probe.js) and status=0 first.

check() {
  if eval "$2"; then echo "PASS $1"; else echo "FAIL $1"; status=1; fi
}

in_ns() { ip netns exec "$ns" "$@"; }

# What a client sees at ADDRESS:PORT [within SECONDS] (probe.js): refused, silent, unreachable,
# reset, eof, open, or the first bytes the port sent.
port() { in_ns "$node" "$(dirname "${BASH_SOURCE[0]}")/probe.js" "$@"; }

# Waits up to 2 s until the TV in STATE says that PORT is open or closed (STATE/ports).
port_is() {
  local state=$1 port=$2 what=$3
  for _ in $(seq 200); do
    grep -qx "$port $what" "$state/ports" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}

# Clears SWITCH of the TV in STATE at IP and sets it again at the last moment before a connection
# to PORT, 20 times; prints how often the port had reopened, and how often such a connection was
# served (neither refused nor reset).
last_moment_switch() {
  local state=$1 ip=$2 port=$3 switch=$4 reopened=0 served=0
  for _ in $(seq 20); do
    rm "$state/faults/$switch"
    port_is "$state" "$port" open && reopened=$((reopened + 1))
    case $(port "$ip" "$port" 2 "$state/faults/$switch") in
      refused | reset) ;;
      *) served=$((served + 1)) ;;
    esac
  done
  echo "$reopened $served"
}
