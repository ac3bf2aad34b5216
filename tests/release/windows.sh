# Sourced by scripts/test-release.sh after world.sh and lib.sh: the Windows release under Wine as a
# user lives it, in the world of world.sh. Needs: $run, $windows_now and $windows_next (the setup
# programs of versions N and N+1), $windows_headless (the same build's zelq-headless.exe),
# $feed_version.
#
#   windows_prefix NAME      a Wine prefix made fresh for the cases that follow
#   windows_case NAME STORE HOSTS [PROXY]
#     PROXY: empty, "variable" (https_proxy) or "system" (the user's Internet settings, as the
#     Settings page writes them)
# Wine takes its root certificates from the system's bundle, so STORE is what the program trusts.

product="ZELQ TV INSTALL"
source "$world_here/../../scripts/windows/wine-env.sh"

# A number as the four bytes of a little-endian DWORD, in hex.
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

windows_prefix() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  export ZELQ_WINEPREFIX=$run/wine-$1
  source "$world_here/../../scripts/windows/wine-env.sh"
  users="$WINEPREFIX/drive_c/users/$(id -un)"
  install_dir="$users/AppData/Local/Programs/$product"
}

windows_case() {
  local name=$1 store=$2 hosts=$3 proxy=${4:-}
  local d=$run/windows-$name
  echo "== Windows, $name"
  mkdir -p "$d"
  local environment=(env)
  if [ "$proxy" = variable ]; then environment+=("https_proxy=$world_proxy"); fi
  as_user() { in_world "$store" "$hosts" "${environment[@]}" "$@"; }
  # The wineserver lives in the namespace: Wine's sockets are made by it.
  as_user bash -c "source '$world_here/../../scripts/windows/wine-env.sh' && zelq_wine_ready" ||
    fail "no Wine prefix"
  as_user setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$d/display" 2>"$d/xvfb.log" &
  local xvfb=$!
  disown
  wait_for 20 test -s "$d/display" || fail "Xvfb did not start"
  environment+=("DISPLAY=:$(head -n 1 "$d/display")")
  local uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
  installed_version() {
    as_user wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' |
      sed -n 's/^ *DisplayVersion *REG_SZ *//p'
  }
  ask() {  # NAME REQUEST: the answer of the build's zelq-headless.exe, in $d/NAME.jsonl
    echo "$2" | as_user timeout 300 wine "$windows_headless" \
      --resources "$(winepath -w "$install_dir/resources")" >"$d/$1.jsonl" 2>"$d/$1.err" ||
      fail "zelq-headless.exe ended with $? ($(cat "$d/$1.err"))"
    tr -d '\r' <"$d/$1.jsonl" >"$d/$1.txt"
    echo "   $(tail -n 1 "$d/$1.txt")"
  }
  local settings='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
  if [ "$proxy" = system ]; then
    # What Windows' Settings page writes for a manual proxy: the legacy values and the
    # connection's settings, version 0x46, flags 3 (direct + proxy), the server, no bypass.
    local server=${world_proxy#http://}
    local blob
    blob=$(le32 $((0x46)))$(le32 1)$(le32 3)$(le32 "${#server}")
    blob=$blob$(printf '%s' "$server" | od -An -v -tx1 | tr -d ' \n')$(le32 0)$(le32 0)
    blob=$blob$(printf '0%.0s' $(seq 64))
    as_user wine reg add "$settings" /v ProxyEnable /t REG_DWORD /d 1 /f >/dev/null 2>&1
    as_user wine reg add "$settings" /v ProxyServer /t REG_SZ /d "$server" /f >/dev/null 2>&1
    as_user wine reg add "$settings\\Connections" /v DefaultConnectionSettings /t REG_BINARY \
      /d "$blob" /f >/dev/null 2>&1
  else
    as_user wine reg delete "$settings" /v ProxyEnable /f >/dev/null 2>&1 || true
    as_user wine reg delete "$settings\\Connections" /v DefaultConnectionSettings /f >/dev/null 2>&1 || true
  fi

  # Version N, installed as a user does.
  as_user wine "$windows_now" /S </dev/null >>"$d/wine.log" 2>&1 || fail "the silent install exited with $?"
  wait_for 60 test -f "$install_dir/uninstall.exe" || fail "nothing installed"
  check "version N installed" [ "$(installed_version)" = "$now_version" ]
  cp "$install_dir/zelq-tv-install.exe" "$d/now.exe"
  world_forget
  echo '[]' >"$world_dir/world/tv/installed.json"
  local data="$users/AppData/Roaming/$product"
  rm -f "$data/webos-feed.json"

  ask check '{"id":1,"cmd":"check_update","args":{}}'
  if [ "$name" = untrusted ]; then
    check "check_update: offline" has_line "$d/check.txt" '"online":false'
    check "the host refused the program's handshake: not in the store" \
      has_line "$world_dir/world/error.log" 'alert (unknown ca|bad certificate|certificate unknown)'
  else
    check "check_update: online, with the served version" \
      has_line "$d/check.txt" "\"latest\":\"$feed_version\".*\"online\":true|\"online\":true.*\"latest\":\"$feed_version\""
  fi
  if [ -n "$proxy" ]; then check "the feed went through the proxy" [ "$(world_connects)" -ge 2 ]; fi

  ask install "{\"id\":2,\"cmd\":\"start_install\",\"args\":{\"ip\":\"$world_tv\",\"passphrase\":\"$world_passphrase\"}}"
  if [ "$name" = untrusted ]; then
    check "the LG install took the shipped package" \
      has_line "$d/install.txt" '"ok":\{"version":"incluida","source":"bundled"\}'
    check "no freshness mark from a host it could not trust" test ! -e "$data/webos-feed.json"
  else
    check "the LG install took the feed's package" \
      has_line "$d/install.txt" "\"ok\":\\{\"version\":\"$feed_version\",\"source\":\"server\"\\}"
    check "the package came from the host" has_line <(world_requests) "^/webos/zelq-tv-$feed_version.ipk$"
    check "the freshness mark is written" test -s "$data/webos-feed.json"
  fi
  check "LG's real tools put it on the television" \
    grep -q com.zelq.iptvplayer "$world_dir/world/tv/installed.json"
  if [ -n "$proxy" ]; then
    check "the feed and the package went through the proxy" [ "$(world_connects)" -ge 5 ]
  fi

  # The update the window's page would start, through the same build's updater.
  world_forget
  ask update '{"id":3,"cmd":"updater.downloadAndInstall","args":{}}'
  if [ "$name" = untrusted ]; then
    check "the update failed" has_line "$d/update.txt" '"id":3,"err":'
    check "version N stays installed" [ "$(installed_version)" = "$now_version" ]
    check "and unchanged" cmp -s "$install_dir/zelq-tv-install.exe" "$d/now.exe"
  else
    check "the update was verified and handed to the setup program" \
      has_line "$d/update.txt" '"id":3,"ok":null'
    new_version() { [ "$(installed_version)" = "$next_version" ]; }
    wait_for 120 new_version || fail "the setup program did not install N+1 ($(installed_version))"
    check "N+1 is installed" new_version
    check "its program replaced N's" not cmp -s "$install_dir/zelq-tv-install.exe" "$d/now.exe"
    # Without WebView2 (Wine has none) the started program shows its message about it.
    started() { as_user xdotool search --name "^$product\$" >/dev/null 2>&1; }
    check "the setup program started N+1" wait_for 60 started
    if [ -n "$proxy" ]; then
      check "the update's document and package went through the proxy" [ "$(world_connects)" -ge 2 ]
    fi
  fi
  as_user wineserver -k 2>/dev/null || true
  kill -9 "$xvfb" 2>/dev/null || true
}
