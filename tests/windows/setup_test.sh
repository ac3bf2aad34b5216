#!/usr/bin/env bash
# The setup program and the installed program under Wine, in a Wine prefix of their own made
# fresh for the run (no earlier installation, no registry entries), on the X display of the run
# (scripts/windows/test.sh starts Xvfb). Wine has no WebView2 runtime, so the installed program
# shows its native message about it; that window is what these tests find, photograph and close.
#
#   setup_test.sh start STATE                  makes the prefix (ctest fixture)
#   setup_test.sh stop STATE                   ends its wineserver, removes it
#   setup_test.sh install-uninstall STATE SETUP
#   setup_test.sh user-folder STATE SETUP      /D= a folder of the user's; %TEMP% left alone
#   setup_test.sh missing-runtime STATE SETUP SHOTS
#   setup_test.sh passive-update STATE SETUP SHOTS
#   setup_test.sh pages STATE SETUP SHOTS      the interactive pages in English and Spanish,
#                                              photographed and read
# SHOTS: the folder for the screenshots; each case also takes WINDOW_TEXT, the path of
# helpers/window_text.cpp's program, which reads what a window says. Exit 77: skipped (no display).
set -euo pipefail
command=$1 state=$2
setup=${3:-} shots=${4:-} window_text=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
export ZELQ_WINEPREFIX="$state/prefix"
source "$here/../../scripts/windows/wine-env.sh"

product="ZELQ TV INSTALL"
program=zelq-tv-install.exe
users="$WINEPREFIX/drive_c/users/$(id -un)"
install_dir="$users/AppData/Local/Programs/$product"
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$product.lnk"
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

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
wait_for() {  # SECONDS COMMAND...: until COMMAND succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS > deadline)); then return 1; fi
    sleep 0.25
  done
}

# The X windows whose title is exactly TITLE, newest last.
windows_titled() { xdotool search --name "^$1\$" 2>/dev/null || true; }
# The newest window titled TITLE, once there is one (60 s).
find_window() {
  local id deadline=$((SECONDS + 60))
  until id=$(windows_titled "$1" | tail -n 1) && [ -n "$id" ]; do
    if ((SECONDS > deadline)); then fail "no window titled '$1' appeared"; fi
    sleep 0.25
  done
  echo "$id"
}
# Gives WINDOW the keyboard and types KEYS (Wine takes no synthetic events, only XTEST's).
press() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}
shot() {
  mkdir -p "$shots"
  import -window root "$shots/$1.png"
  echo "screenshot: $shots/$1.png"
}
registry_value() {  # NAME: its data in the uninstaller entry, or nothing
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
program_running() { pgrep -f "$program" >/dev/null; }
read_window() {  # TITLE LANG NAME: what the window titled TITLE says, into STATE/text-NAME
  LANG=$2 LC_ALL=$2 wine "$window_text" "$1" >"$state/text-$3" 2>/dev/null || true
}
# The program's own art on a setup page: its mark's yellow play sign in the page's left part (NSIS's
# stock image has no yellow). WINDOW: the setup program's; SHOT: the screenshot of it.
own_art() {  # WINDOW SHOT
  local WINDOW X Y WIDTH HEIGHT SCREEN share
  eval "$(xdotool getwindowgeometry --shell "$1")"
  share=$(convert "$shots/$2.png" -crop "$((WIDTH / 3))x$HEIGHT+$X+$Y" +repage -fuzz 12% \
    -fill black +opaque '#ffd24a' -fill white -opaque '#ffd24a' -format '%[fx:mean]' info:)
  awk -v share="$share" 'BEGIN { exit !(share > 0.001) }'
}

# Windows programs run here write to a log, never to the test's own output: what they start
# (the program, from the setup program) would keep that open, and ctest waiting.
install_silently() {
  wine "$setup" /S </dev/null >>"$state/wine.log" 2>&1 || fail "the silent install exited with $?"
  wait_for 30 test -f "$install_dir/uninstall.exe" || fail "nothing installed"
}
# The uninstaller runs on from a copy of itself in the temporary folder; done when it has removed
# itself.
uninstall_silently() {
  wine "$install_dir/uninstall.exe" /S </dev/null >>"$state/wine.log" 2>&1 ||
    fail "the uninstaller exited with $?"
  wait_for 60 test ! -e "$install_dir/uninstall.exe" || fail "the uninstaller did not finish"
}
# Whatever a failed case left running goes with the case.
trap 'status=$?; if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -d "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true; fi' EXIT

# Starts the installed program in the background; its exit status goes to STATE/exit-NAME.
start_program() {  # NAME [LANG]
  rm -f "$state/exit-$1"
  (
    status=0
    LANG=${2:-$LANG} LC_ALL=${2:-} wine "$install_dir/$program" </dev/null >/dev/null 2>&1 || status=$?
    echo "$status" >"$state/exit-$1"
  ) &
}
exit_status() {  # NAME: once the program has ended (30 s)
  wait_for 30 test -s "$state/exit-$1" || fail "the program did not end"
  cat "$state/exit-$1"
}

need_display() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: scripts/windows/test.sh runs these under Xvfb; skipped"
    exit 77
  fi
}

case $command in
  start)
    need_display
    rm -rf "$state"
    mkdir -p "$state"
    zelq_wine_ready
    ;;

  stop)
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$state"
    ;;

  install-uninstall)
    need_display
    zelq_wine_ready
    install_silently
    for file in "$program" WebView2Loader.dll uninstall.exe resources/runtime/node \
      resources/runtime/node_modules/@webos-tools/cli/bin/ares-install.js \
      resources/payload/zelq-tv.ipk resources/payload/manifest.json; do
      check "installed $file" test -f "$install_dir/$file"
    done
    check "the Start-menu shortcut" test -f "$shortcut"
    check "registered for the user: name" [ "$(registry_value DisplayName)" = "$product" ]
    version=$(basename "$setup" | sed -n 's/^zelq-tv-install-\(.*\)-windows-.*$/\1/p')
    check "registered: version $version" [ "$(registry_value DisplayVersion)" = "$version" ]
    check "registered: its uninstaller" \
      [ "$(registry_value UninstallString)" = "\"$(winepath -w "$install_dir")\\uninstall.exe\"" ]
    check "nothing of the machine's" \
      not wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" \
      >/dev/null 2>&1

    # What the user made: a note of theirs beside the program, the remembered television.
    echo "mine" >"$install_dir/notes.txt"
    data="$users/AppData/Roaming/$product"
    mkdir -p "$data" "$users/AppData/Local/$product/WebView2/Default"
    echo '{"ip":"10.0.0.9"}' >"$data/tv.json"
    uninstall_silently
    check "only the user's file is left in the folder" \
      [ "$(ls -A "$install_dir")" = "notes.txt" ]
    check "the shortcut is gone" test ! -e "$shortcut"
    check "the uninstaller entry is gone" [ -z "$(registry_value DisplayName)" ]
    check "the web engine's data is gone" test ! -e "$users/AppData/Local/$product"
    check "the remembered television stays" test -f "$data/tv.json"
    rm -rf "$install_dir" "$data"
    ;;

  user-folder)
    # A folder of the user's given with /D= that holds a resources folder of its own: the setup
    # program installs into it, updates it (the registry names it) and uninstalls from it without
    # removing what is theirs. And %TEMP% is left to the program's own sweep: nothing there is
    # removed, not even a folder whose name begins as an update's does.
    need_display
    zelq_wine_ready
    # No space in its name: /D= takes the rest of the command line as it stands, and Wine quotes an
    # argument with a space.
    mine="$WINEPREFIX/drive_c/Mine"
    mkdir -p "$mine/resources"
    echo "mine" >"$mine/resources/notes.txt"
    temp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')")
    mkdir -p "$temp/zelq-update-notes"
    echo "mine" >"$temp/zelq-update-notes/keep.txt"
    wine "$setup" /S "/D=$(winepath -w "$mine")" </dev/null >>"$state/wine.log" 2>&1 ||
      fail "the silent install exited with $?"
    wait_for 30 test -f "$mine/uninstall.exe" || fail "nothing installed in the user's folder"
    check "installed into the user's folder" test -f "$mine/$program"
    check "the shipped resources are there" test -f "$mine/resources/payload/zelq-tv.ipk"
    check "the user's own file in resources\\ stays" grep -qx mine "$mine/resources/notes.txt"
    check "nothing in %TEMP% is removed by the install" \
      grep -qx mine "$temp/zelq-update-notes/keep.txt"

    echo "old" >"$mine/resources/runtime/left-by-an-older-version.js"
    # The update, without /D=: the registry names the folder.
    check "the registry names the user's folder" \
      [ "$(registry_value InstallLocation)" = "$(winepath -w "$mine")" ]
    wine "$setup" /S </dev/null >>"$state/wine.log" 2>&1 || fail "the silent update exited with $?"
    wait_for 30 test -f "$mine/resources/payload/zelq-tv.ipk" -a \
      ! -e "$mine/resources/runtime/left-by-an-older-version.js" ||
      fail "the update did not replace what an older version shipped"
    check "the update went there, not to the default folder" test ! -e "$install_dir"
    check "the user's own file in resources\\ stays through the update" \
      grep -qx mine "$mine/resources/notes.txt"

    wine "$mine/uninstall.exe" /S </dev/null >>"$state/wine.log" 2>&1 ||
      fail "the uninstaller exited with $?"
    # Its entry goes after the files.
    gone() { test ! -e "$mine/uninstall.exe" && [ -z "$(registry_value DisplayName)" ]; }
    wait_for 60 gone || fail "the uninstaller did not finish"
    check "the uninstaller leaves only what is the user's" \
      [ "$(cd "$mine" && find . | sort | tr '\n' ' ')" = ". ./resources ./resources/notes.txt " ]
    check "nothing in %TEMP% is removed by the uninstall" \
      grep -qx mine "$temp/zelq-update-notes/keep.txt"
    rm -rf "$mine" "$temp/zelq-update-notes"
    ;;

  missing-runtime)
    need_display
    zelq_wine_ready
    install_silently
    for lang in en_US.UTF-8 es_ES.UTF-8; do
      name=missing-runtime-${lang%%_*}
      start_program "$name" "$lang"
      window=$(find_window "$product")
      sleep 1  # drawn
      shot "$name"
      wine "$window_text" "$product" >"$state/text-$name" 2>/dev/null || true
      if [ "$lang" = es_ES.UTF-8 ]; then phrase="necesita Microsoft Edge WebView2 Runtime"
      else phrase="needs the Microsoft Edge WebView2 Runtime"; fi
      check "the message names what to install, in the system's language ($lang)" \
        grep -q "$phrase" "$state/text-$name"
      check "and where to get it" grep -q "go.microsoft.com/fwlink/p/?LinkId=2124703" "$state/text-$name"
      check "the program waits for its message to be read" program_running
      press "$window" Return
      check "it exits with 0 once the message is closed ($lang)" [ "$(exit_status "$name")" = 0 ]
    done
    uninstall_silently
    ;;

  passive-update)
    need_display
    zelq_wine_ready
    install_silently
    # The installed version runs (showing its message), one of its shipped files was changed
    # and an older version left a file that is no longer shipped.
    start_program old
    find_window "$product" >/dev/null
    echo "changed" >>"$install_dir/resources/payload/manifest.json"
    echo "old" >"$install_dir/resources/runtime/left-by-an-older-version.js"
    wine "$setup" /PASSIVE </dev/null >>"$state/wine.log" 2>&1 ||
      fail "the passive install exited with $?"
    check "the running program was closed, and ended with 0" [ "$(exit_status old)" = 0 ]
    check "the changed file is replaced" not grep -q changed "$install_dir/resources/payload/manifest.json"
    check "what is no longer shipped is gone" \
      test ! -e "$install_dir/resources/runtime/left-by-an-older-version.js"
    window=$(find_window "$product")
    check "the setup program started the new version" program_running
    shot passive-update-started
    press "$window" Return
    wait_for 30 not program_running || fail "the new version did not end"
    uninstall_silently
    ;;

  pages)
    # The interactive pages, in the system's language (Spanish or English, as the program's own
    # message chooses), each photographed and read: the welcome page with the program's own art,
    # the message about WebView2 Runtime, the finish page, which starts the program.
    need_display
    zelq_wine_ready
    for lang in en_US.UTF-8 es_ES.UTF-8; do
      short=${lang%%_*}
      if [ "$short" = es ]; then
        caption="Instalación de $product"
        welcome="Bienvenido al Asistente de Instalación de $product"
        missing="necesita Microsoft Edge WebView2 Runtime"
        finish="Completando el Asistente de Instalación de $product" run="Ejecutar $product"
      else
        caption="$product Setup" welcome="Welcome to $product Setup"
        missing="needs the Microsoft Edge WebView2 Runtime"
        finish="Completing $product Setup" run="Run $product"
      fi
      rm -f "$state/exit-setup"
      (
        status=0
        LANG=$lang LC_ALL=$lang wine "$setup" </dev/null >/dev/null 2>&1 || status=$?
        echo "$status" >"$state/exit-setup"
      ) &
      window=$(find_window "$caption")
      sleep 1
      shot "setup-welcome-$short"
      read_window "$caption" "$lang" "welcome-$short"
      check "the welcome page speaks the system's language ($lang)" \
        grep -qF "$welcome" "$state/text-welcome-$short"
      check "the welcome page shows the program's own art ($lang)" \
        own_art "$window" "setup-welcome-$short"
      press "$window" Return
      # The message about WebView2 Runtime: another window with the setup program's title.
      message=""
      other_setup_window() {
        message=$(windows_titled "$caption" | grep -vx "$window" | tail -n 1)
        [ -n "$message" ]
      }
      # After the install, which shows each file and takes minutes on a busy machine.
      if ! wait_for 240 other_setup_window; then
        shot "setup-no-message-$short"
        fail "no message about WebView2 Runtime ($lang)"
      fi
      sleep 1
      shot "setup-webview2-missing-$short"
      read_window "$caption" "$lang" "message-$short"
      check "the message about WebView2 Runtime speaks it too" \
        grep -qF "$missing" "$state/text-message-$short"
      press "$message" n  # No (and "No"): no browser here
      wait_for 30 not other_setup_window || fail "the message stayed"
      sleep 1
      shot "setup-finish-$short"
      # From the install on, Modern UI's empty subcaption leaves a space at the title's end.
      read_window "$caption " "$lang" "finish-$short"
      check "the finish page speaks it" grep -qF "$finish" "$state/text-finish-$short"
      check "and offers to start the program" grep -qF "$run" "$state/text-finish-$short"
      check "the finish page shows the program's own art" own_art "$window" "setup-finish-$short"
      # Finish, with the program ticked: it starts and shows its message.
      press "$window" Return
      check "the setup program ended with 0" [ "$(exit_status setup)" = 0 ]
      window=$(find_window "$product")
      check "the finish page started the program" program_running
      press "$window" Return
      wait_for 30 not program_running || fail "the program did not end"
      uninstall_silently
    done
    ;;

  *)
    echo "usage: setup_test.sh start|stop|install-uninstall|user-folder|missing-runtime|passive-update|pages STATE [SETUP SHOTS]" >&2
    exit 2
    ;;
esac
