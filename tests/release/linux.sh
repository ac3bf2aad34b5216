# Sourced by scripts/test-release.sh after world.sh and lib.sh: the Linux release as a user lives
# it, in the world of world.sh. Needs: $run (the run's folder), $linux_now and $linux_next (the
# archives of versions N and N+1 that the build's package target made), $linux_headless (the same
# build's zelq-headless), $feed_version (the LG package's version in the served feed).
#
#   linux_case NAME STORE HOSTS [PROXY]
#     trusted:   STORE holds the host's CA, HOSTS names it
#     untrusted: the system's store as it is: every answer is the one for an unreachable host
#     proxy:     the caller cannot find the host, the proxy named in https_proxy can

# A process whose program is EXE (not a replaced copy of it), its pid.
process_of() {
  local p
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ]; then echo "${p#/proc/}"; return 0; fi
  done
  return 1
}
runs() { process_of "$1" >/dev/null; }
# Ends every process whose program lies in FOLDER (replaced copies included).
end_programs_in() {
  local p
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/exe" 2>/dev/null)" in "$1"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
  done
}

linux_case() {
  local name=$1 store=$2 hosts=$3 proxy=${4:-}
  local d=$run/linux-$name
  echo "== Linux, $name"
  mkdir -p "$d/apps" "$d/next" "$d/home" "$d/tmp"
  chmod 700 "$d/tmp"
  tar -xzf "$linux_now" -C "$d/apps"
  tar -xzf "$linux_next" -C "$d/next"
  local app=$d/apps/zelq-tv-install
  local exe=$app/zelq-tv-install
  cp "$exe" "$d/now-exe"
  local data="$d/home/.local/share/ZELQ TV INSTALL"
  local environment=(env -i "PATH=$PATH" "HOME=$d/home" "TMPDIR=$d/tmp" LANG=C.UTF-8)
  if [ -n "$proxy" ]; then environment+=("https_proxy=$proxy"); fi
  as_user() { in_world "$store" "$hosts" "${environment[@]}" "$@"; }
  ask() {  # NAME REQUEST: the answer of the build's zelq-headless, in $d/NAME.jsonl
    echo "$2" | as_user timeout 300 "$linux_headless" --resources "$app/resources" >"$d/$1.jsonl" \
      2>"$d/$1.err" || fail "zelq-headless ended with $? ($(cat "$d/$1.err"))"
    echo "   $(tail -n 1 "$d/$1.jsonl")"
  }
  world_forget
  echo '[]' >"$world_dir/world/tv/installed.json"

  ask check '{"id":1,"cmd":"check_update","args":{}}'
  if [ "$name" = untrusted ]; then
    check "check_update: offline" has_line "$d/check.jsonl" '"online":false'
    check "the host refused the program's handshake: not in the store" \
      has_line "$world_dir/world/error.log" 'alert (unknown ca|bad certificate|certificate unknown)'
  else
    check "check_update: online, with the served version" \
      has_line "$d/check.jsonl" "\"latest\":\"$feed_version\".*\"online\":true|\"online\":true.*\"latest\":\"$feed_version\""
  fi

  if [ -n "$proxy" ]; then
    check "the feed went through the proxy" [ "$(world_connects)" -ge 2 ]
  fi

  ask install "{\"id\":2,\"cmd\":\"start_install\",\"args\":{\"ip\":\"$world_tv\",\"passphrase\":\"$world_passphrase\"}}"
  if [ "$name" = untrusted ]; then
    check "the LG install took the shipped package" \
      has_line "$d/install.jsonl" '"ok":\{"version":"incluida","source":"bundled"\}'
    check "no freshness mark from a host it could not trust" test ! -e "$data/webos-feed.json"
  else
    check "the LG install took the feed's package" \
      has_line "$d/install.jsonl" "\"ok\":\\{\"version\":\"$feed_version\",\"source\":\"server\"\\}"
    check "the package came from the host" has_line <(world_requests) "^/webos/zelq-tv-$feed_version.ipk$"
    check "the freshness mark is written" test -s "$data/webos-feed.json"
  fi
  check "LG's real tools put it on the television" \
    grep -q com.zelq.iptvplayer "$world_dir/world/tv/installed.json"
  if [ -n "$proxy" ]; then
    check "the feed and the package went through the proxy" [ "$(world_connects)" -ge 5 ]
  fi

  # The window as the user starts it: at start its page updates the program, if it can.
  as_user setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$d/display" 2>"$d/xvfb.log" &
  local xvfb=$!
  disown
  wait_for 20 test -s "$d/display" || fail "Xvfb did not start"
  environment+=("DISPLAY=:$(head -n 1 "$d/display")" WEBKIT_DISABLE_COMPOSITING_MODE=1)
  world_forget
  as_user setsid "$exe" </dev/null >"$d/window.log" 2>&1 &
  disown
  local next_exe=$d/next/zelq-tv-install/zelq-tv-install
  if [ "$name" = untrusted ]; then
    wait_for 60 has_line "$world_dir/world/error.log" 'alert (unknown ca|bad certificate|certificate unknown)' ||
      fail "the window never asked the host"
    sleep 3  # the page is at the wizard by now: nothing more is asked
    check "the update failed: the folder still holds version N" cmp -s "$exe" "$d/now-exe"
    check "and version N still runs" runs "$exe"
    check "nothing was fetched from the host" [ -z "$(world_requests)" ]
  else
    updated() { cmp -s "$exe" "$next_exe" && runs "$exe"; }
    wait_for 180 updated || { cat "$d/window.log"; fail "the window did not update itself to N+1"; }
    check "the installed folder holds N+1, and N+1 runs from it" updated
    check "the package came from the host" has_line <(world_requests) '^/webos/installer/zelq-tv-install-.*-linux-x86_64.tar.gz$'
    # N+1's own page asks again at its start: it started, and found nothing newer.
    started_again() { [ "$(count_lines <(world_requests) '^/webos/installer/latest.json$')" -ge 2 ]; }
    check "N+1 started and asked the host in turn" wait_for 60 started_again
    check "the folder is whole: its mark names what is in it" \
      diff <(sort "$app/zelq-tv-install.files") <(ls -A "$app" | sort)
  fi
  if [ -n "$proxy" ]; then
    check "the update's document and package went through the proxy" [ "$(world_connects)" -ge 3 ]
  fi
  end_programs_in "$d/apps"
  kill -9 "$xvfb" 2>/dev/null || true
}
