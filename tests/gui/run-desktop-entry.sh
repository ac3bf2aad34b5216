#!/usr/bin/env bash
# The Linux menu entry as a user gets it: the application folder installed (cmake --install) under
# a name with spaces and every character a desktop entry must escape, add-to-menu.sh run for a
# user of the test's own, the entry checked with desktop-file-validate and its paths read back,
# then started the way a desktop's menu starts it (GLib's launcher, `gio launch`) under Xvfb: the
# program of the installed folder opens its window, working in that folder.
# Usage: run-desktop-entry.sh BUILD_DIR PACKAGE_NAME
set -euo pipefail
build=$1 name=$2

# Not below /tmp: the script refuses a folder whose parents others may write.
work=$(mktemp -d "$build/desktop-entry.XXXXXX")
cleanup() {
  # The program the menu started, by the id it was found under.
  if [ -f "$work/app.pid" ]; then kill -KILL "$(cat "$work/app.pid")" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Installed, then moved under its final name as a user unpacks an archive anywhere.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed="$work/prefix"
if [ -d "$installed/$name" ]; then installed="$installed/$name"; fi  # a folder of its own
# The update keeps what the folder's mark names, when it has one.
if [ -f "$installed/$name.files" ]; then
  for kept in "$name.desktop" "$name.png" add-to-menu.sh; do
    grep -qxF "$kept" "$installed/$name.files" || fail "the folder's mark does not name $kept"
  done
fi
export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/Mis programas"
applications="$HOME/.local/share/applications"
entry="$applications/$name.desktop"

# A name the format cannot carry to every menu is refused, and nothing is written.
refused="$work/Mis programas/100% zelq"
mv "$installed" "$refused"
if (cd "$refused" && sh add-to-menu.sh >/dev/null 2>&1); then
  fail "a folder named with % was accepted"
fi
[ ! -e "$entry" ] || fail "an entry was written for a refused folder"

folder="$work/Mis programas/zelq \$HOME \"tv\" 'x' \`y\` a\\b ñ"
mv "$refused" "$folder"

# A folder that someone else may change, or one of whose parents they may, is refused: the entry
# would start whatever they put there. The physical path counts, not a link's.
mkdir -p "$work/sticky" "$work/group" "$work/theirs" "$work/links"
chmod 1777 "$work/sticky"
chmod 0775 "$work/group"
if [ "$(id -u)" = 0 ]; then chown 65534 "$work/theirs"; fi
ln -s "$work/sticky/zelq" "$work/links/zelq"
for at in "$work/sticky/zelq" "$work/group/zelq" "$work/theirs/zelq" "$work/links/zelq" \
  "$work/open/zelq"; do
  moved=$at
  [ "$at" = "$work/links/zelq" ] && moved="$work/sticky/zelq"
  if [ "$at" = "$work/theirs/zelq" ] && [ "$(id -u)" != 0 ]; then continue; fi
  mkdir -p "$(dirname "$moved")"
  mv "$folder" "$moved"
  [ "$at" = "$work/open/zelq" ] && chmod 0777 "$moved"
  if (cd "$at" && sh add-to-menu.sh >"$work/refusal" 2>&1); then
    fail "a folder others may change was accepted: $at"
  fi
  grep -q "Other users can change this folder" "$work/refusal" || fail "refused otherwise: $(cat "$work/refusal")"
  [ ! -e "$entry" ] || fail "an entry was written for $at"
  chmod 0755 "$moved"
  mv "$moved" "$folder"
done

# The entry is written under a name nobody can guess, never through something planted: a link
# at the name the script once used ("<entry>.partial.<its pid>") leads nowhere.
echo "precious" >"$work/victim"
mkdir -p "$applications"
mkfifo "$work/go"
(cd "$folder" && exec sh -c 'read -r _ <"$0"; exec sh add-to-menu.sh >/dev/null' "$work/go") &
pid=$!
ln -s "$work/victim" "$entry.partial.$pid"
echo go >"$work/go"
wait "$pid" || fail "the entry was not written"
[ "$(cat "$work/victim")" = precious ] || fail "written through a planted link"
[ -f "$entry" ] && [ ! -L "$entry" ] || fail "the entry is not a file of its own"
[ "$(readlink "$entry.partial.$pid")" = "$work/victim" ] || fail "the planted link was touched"
[ "$(ls -A "$applications")" = "$(printf '%s\n%s' "$name.desktop" "$name.desktop.partial.$pid")" ] ||
  fail "left in the applications folder: $(ls -A "$applications")"
rm -f "$entry" "$entry.partial.$pid"

# Valid as shipped, and as written for this folder: desktop-file-validate prints every error and
# every warning, so its output must be empty. The script is run through a link to a folder that
# holds it, as a user's ~/Apps may be: the entry names the folder itself.
ln -s "$work/Mis programas" "$work/Apps"
for file in "$folder/$name.desktop" "$entry"; do
  if [ "$file" = "$entry" ]; then
    (cd "$work/Apps/$(basename "$folder")" && sh add-to-menu.sh >/dev/null)
  fi
  [ -f "$file" ] || fail "no entry at $file"
  report=$(desktop-file-validate "$file" 2>&1) || fail "invalid $file: $report"
  [ -z "$report" ] || fail "desktop-file-validate on $file: $report"
done

# The values that name files, as a reader unescapes them (the writer uses only "\\").
value() { sed -n "s/^$1=//p" "$entry" | sed 's/\\\\/\\/g'; }
[ "$(value Icon)" = "$folder/$name.png" ] || fail "Icon is $(value Icon)"
[ "$(head -c 8 "$(value Icon)" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the icon is no PNG"
[ "$(value TryExec)" = "$folder/$name" ] || fail "TryExec is $(value TryExec)"
[ "$(value Path)" = "$folder" ] || fail "Path is $(value Path)"
[ "$(value Terminal)" = false ] || fail "Terminal is $(value Terminal)"

# The program itself, found through Exec, starts in the folder and opens its window.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  entry=$1 program=$2 folder=$3
  cd /
  gio launch "$entry"
  for _ in $(seq 300); do
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/exe" 2>/dev/null)" = "$program" ] && { pid=${p#/proc/}; break 2; }
    done
    sleep 0.1
  done
  [ -n "${pid:-}" ] || { echo "FAIL: the menu did not start $program" >&2; exit 1; }
  echo "$pid" >"$4"
  [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] ||
    { echo "FAIL: it works in $(readlink "/proc/$pid/cwd"), not in the folder" >&2; exit 1; }
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null &
  search=$!
  for _ in $(seq 600); do kill -0 "$search" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$search" 2>/dev/null; then kill "$search"; echo "FAIL: no window" >&2; exit 1; fi
  wait "$search"
  kill -KILL "$pid"
  rm -f "$4"
' bash "$entry" "$folder/$name" "$folder" "$work/app.pid"

# Taken out again on request.
(cd "$folder" && sh add-to-menu.sh --remove >/dev/null)
[ ! -e "$entry" ] || fail "the entry is still there after --remove"
echo "ok: $entry"
