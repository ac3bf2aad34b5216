# Sourced by scripts/test-release.sh: the world a released build meets, inside a network namespace
# of the run's own. The release host is a name (HOST, port 443) that only the namespace's hosts
# file knows; its certificate comes from a CA that only a copy of the system's store holds; an
# office's proxy on loopback reaches the host when the caller cannot; and a simulated LG
# television (testbed/lg-tv) answers at 10.77.0.2.
#
#   world_up DIR SITE    DIR: the run's folder; SITE: what the host serves
#   world_down
#   in_world STORE HOSTS COMMAND...
#       COMMAND in the namespace, in a mount namespace of its own where STORE is the system's
#       certificate bundle (/etc/ssl/certs/ca-certificates.crt) and HOSTS is /etc/hosts
# After world_up: $world_trusted (the system's bundle with the test CA), $world_system (the
# system's bundle as it is), $world_named (a hosts file naming the host), $world_unnamed (one
# without it: only the proxy can reach the host), $world_dir.
world_host=releases.zelq.test
world_address=10.78.0.1
world_tv=10.77.0.2
world_passphrase=A1B2C3
world_proxy=http://127.0.0.1:8888
world_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
world_testbed="$world_here/../../testbed"
source "$world_testbed/netns.sh"

world_up() {
  world_dir=$1
  local site=$2 d=$1/world
  mkdir -p "$d/tmp"
  world_ns=zelq-rel-$$
  bash "$world_testbed/lg-tv/lg-tv.sh" sweep zelq-rel-
  netns_up "$world_ns" "$world_address/24" 10.77.0.1/24
  ip -n "$world_ns" addr add "$world_tv/24" dev v1

  # A CA made for this run, and the host's certificate for its name.
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  openssl req -x509 "${ec[@]}" -days 2 -keyout "$d/ca.key" -out "$d/ca.pem" \
    -subj "/CN=ZELQ release-shaped test CA" 2>/dev/null
  openssl req "${ec[@]}" -keyout "$d/host.key" -out "$d/host.csr" -subj "/CN=$world_host" 2>/dev/null
  printf 'subjectAltName=DNS:%s\n' "$world_host" >"$d/host.ext"
  openssl x509 -req -in "$d/host.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial \
    -CAserial "$d/ca.srl" -days 2 -extfile "$d/host.ext" -out "$d/host.pem" 2>/dev/null

  world_system=/etc/ssl/certs/ca-certificates.crt
  world_trusted=$d/ca-certificates.crt
  cat "$world_system" "$d/ca.pem" >"$world_trusted"
  world_named=$d/hosts-named
  world_unnamed=$d/hosts-unnamed
  printf '127.0.0.1 localhost\n' >"$world_unnamed"
  { cat "$world_unnamed"; printf '%s %s\n' "$world_address" "$world_host"; } >"$world_named"

  sed -e "s|@DIR@|$d|g" -e "s|@SITE@|$site|g" -e "s|@ADDRESS@|$world_address|g" \
    -e "s|@HOST@|$world_host|g" "$world_here/nginx.conf.in" >"$d/nginx.conf"
  ip netns exec "$world_ns" setsid /usr/sbin/nginx -p "$d/" -c "$d/nginx.conf" \
    </dev/null >"$d/nginx.out" 2>&1 &
  disown
  # The proxy finds the host by its name, in a view of its own.
  sed -e "s|@DIR@|$d|g" "$world_here/tinyproxy.conf.in" >"$d/tinyproxy.conf"
  in_world "$world_system" "$world_named" setsid tinyproxy -d -c "$d/tinyproxy.conf" \
    </dev/null >"$d/tinyproxy.out" 2>&1 &
  disown
  bash "$world_testbed/lg-tv/lg-tv.sh" up "$world_ns" "$d/tv" "$world_tv" "$world_passphrase"

  local deadline=$((SECONDS + 20))
  until ip netns exec "$world_ns" bash -c \
    "exec 3<>/dev/tcp/$world_address/443 && exec 4<>/dev/tcp/127.0.0.1/8888" 2>/dev/null; do
    if ((SECONDS > deadline)); then
      echo "the release host or the proxy did not start:" >&2
      cat "$d/error.log" "$d/nginx.out" "$d/tinyproxy.out" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
}

world_down() {
  [ -n "${world_ns:-}" ] || return 0
  bash "$world_testbed/lg-tv/lg-tv.sh" down "$world_dir/world/tv" 2>/dev/null || true
  netns_down "$world_ns"
  world_ns=
}

in_world() {
  local store=$1 hosts=$2
  shift 2
  ip netns exec "$world_ns" unshare --mount --propagation private -- sh -c '
    mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && mount --bind "$2" /etc/hosts || exit 1
    shift 2
    exec "$@"' in-world "$store" "$hosts" "$@"
}

# What the host and the proxy saw, for the checks: the paths asked for, the CONNECTs made.
world_requests() { cat "$world_dir/world/access.log" 2>/dev/null || true; }
world_connects() { grep -c "CONNECT $world_host:443" "$world_dir/world/tinyproxy.log" 2>/dev/null || true; }
# Forgets what they saw so far.
world_forget() {
  : >"$world_dir/world/access.log"
  : >"$world_dir/world/error.log"
  : >"$world_dir/world/tinyproxy.log"
}
