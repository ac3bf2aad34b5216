# Wine for the cross-built programs; source this file, then call zelq_wine_ready before `wine`.
#
# One quiet 64-bit prefix outside the checkout (ZELQ_WINEPREFIX, default: beside the deps folder
# in the cache folder, but not derived from ZELQ_WINDOWS_DEPS, which may name a staging copy),
# made once: no debug chatter, no GUI dialogs, no Mono or Gecko install prompts. A persistent
# wineserver (`wineserver -p`) keeps the prefix loaded, so a program starts in well under a second
# instead of paying Wine's start-up each time. It stays until `wineserver -k` with this WINEPREFIX.

export WINEPREFIX="${ZELQ_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zelq-windows-wine}"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko; and no menu entries or file associations on the Linux desktop for what the
# tests install (the setup program's shortcuts).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Makes the prefix if it is not there yet, and starts the persistent wineserver if none runs.
# Safe to call from parallel test runs: the first caller does the work, the others wait for it.
zelq_wine_ready() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    local started log="$WINEPREFIX.log" server=0
    # The marker names the prefix's recipe: a prefix of an older one is made anew.
    if [ ! -f "$WINEPREFIX/.zelq-ready-2" ]; then
      started=$(date +%s%N)
      rm -rf "$WINEPREFIX"
      # No display for wineboot: it would open its "updating the configuration" window.
      # Without 32-bit Wine it reports that syswow64\rundll32.exe cannot start; that is harmless.
      if ! DISPLAY= WAYLAND_DISPLAY= wineboot --init >"$log" 2>&1 9>&- ||
        ! wineserver -w >>"$log" 2>&1 ||
        # Windows 10, not Wine's default of 7: Node refuses to start on anything before 8.1.
        ! DISPLAY= wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >>"$log" 2>&1 9>&- ||
        ! wineserver -w >>"$log" 2>&1; then
        echo "Could not make the Wine prefix $WINEPREFIX:" >&2
        cat "$log" >&2
        return 1
      fi
      touch "$WINEPREFIX/.zelq-ready-2"
      echo "Made the Wine prefix $WINEPREFIX in $((($(date +%s%N) - started) / 1000000)) ms" >&2
    fi
    # What stays running must not hold the lock (fd 9), or the next caller waits forever.
    # Exit status 2: a wineserver already serves this prefix.
    wineserver -p </dev/null >/dev/null 2>&1 9>&- || server=$?
    if [ "$server" -eq 0 ]; then
      # The first program on a new server starts Wine's services, which keep that program's
      # stdout and stderr open for as long as the server lives: started by a test, they would
      # keep ctest or CMake waiting for the end of its output forever. Start them here instead.
      wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    elif [ "$server" -ne 2 ]; then
      echo "Could not start the wineserver for $WINEPREFIX" >&2
      return 1
    fi
  ) 9>"$WINEPREFIX.lock"
}
