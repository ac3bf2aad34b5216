#!/usr/bin/env bash
# The smoke test's HTTPS server: nginx on a free loopback port, with a certificate for 127.0.0.1
# from a CA the openssl command makes for this run.
#   tls-server.sh start DIR   writes DIR/ca.pem and DIR/port, serves DIR/root/hello.txt, and
#                             returns once nginx accepts connections
#   tls-server.sh stop DIR    stops that nginx
set -euo pipefail
command=$1
dir=$2

# Running, and not a zombie: nginx is reparented once `start` returns, and the reaper may be slow.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [ "$(awk '{print $1}' <<<"${stat##*) }")" != Z ]
}

start() {
  rm -rf "$dir"
  mkdir -p "$dir/root" "$dir/tmp"
  cd "$dir"
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
  openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 1 -subj "/CN=ZELQ smoke test CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    2>/dev/null
  openssl req "${ec[@]}" -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
  printf '%s\n' subjectAltName=IP:127.0.0.1 extendedKeyUsage=serverAuth basicConstraints=CA:FALSE \
    >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 \
    -extfile server.ext -out server.pem 2>/dev/null
  echo "hello over TLS from nginx" >root/hello.txt

  # A port may be taken between choosing it and nginx binding it: then nginx exits, and the next
  # port is tried.
  local attempt port pid deadline
  for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    sed -e "s|@DIR@|$dir|g" -e "s|@PORT@|$port|g" >nginx.conf <<'CONF'
daemon off;
master_process off;
worker_processes 1;
pid @DIR@/nginx.pid;
error_log @DIR@/error.log warn;
events { worker_connections 16; }
http {
  access_log @DIR@/access.log;
  client_body_temp_path @DIR@/tmp/body;
  proxy_temp_path @DIR@/tmp/proxy;
  fastcgi_temp_path @DIR@/tmp/fastcgi;
  uwsgi_temp_path @DIR@/tmp/uwsgi;
  scgi_temp_path @DIR@/tmp/scgi;
  server {
    listen 127.0.0.1:@PORT@ ssl;
    ssl_certificate @DIR@/server.pem;
    ssl_certificate_key @DIR@/server.key;
    root @DIR@/root;
  }
}
CONF
    # Its own session, and no stream of ours: ctest waits for the test's output to close.
    setsid /usr/sbin/nginx -p "$dir/" -c "$dir/nginx.conf" -e "$dir/error.log" \
      </dev/null >"$dir/nginx.out" 2>&1 &
    pid=$!
    echo "$pid" >server.pid
    # Ready once it accepts a connection; a time-out guards against a server that never comes up.
    deadline=$((SECONDS + 10))
    while alive "$pid" && ((SECONDS < deadline)); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" >port
        echo "nginx (pid $pid) serves https://127.0.0.1:$port/hello.txt"
        return 0
      fi
      sleep 0.02
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    grep -q 'Address already in use' error.log 2>/dev/null || break
  done
  echo "nginx did not start:" >&2
  cat error.log nginx.out >&2 2>/dev/null || true
  return 1
}

stop() {
  [ -f "$dir/server.pid" ] || return 0
  local pid deadline
  pid=$(cat "$dir/server.pid")
  rm -f "$dir/server.pid"
  # The pid may have been reused since: only an nginx with this folder's configuration is ours.
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$dir/nginx.conf" || return 0
  kill "$pid" 2>/dev/null || return 0
  deadline=$((SECONDS + 10))
  while alive "$pid"; do
    if ((SECONDS >= deadline)); then
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.02
  done
  echo "nginx (pid $pid) stopped"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
