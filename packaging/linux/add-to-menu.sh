#!/bin/sh
# Puts the program in the desktop's menu for the current user, started from this folder; with
# --remove, takes it out again. The entry that ships beside this script is written into the
# user's applications folder with this folder's absolute paths, so run it again after moving the
# folder. An update of the program keeps the folder where it is, and the entry with it.
set -eu

name=@ZELQ_PACKAGE_NAME@
# The folder as it is on disk, through no link: the entry names, and the check below judges,
# the folders themselves.
here=$(CDPATH='' cd -P -- "$(dirname -- "$0")" && pwd -P)
case ${XDG_DATA_HOME:-} in
  /*) data_home=$XDG_DATA_HOME ;;
  *) data_home=$HOME/.local/share ;;  # unset, empty or relative: the default
esac
applications=$data_home/applications
entry=$applications/$name.desktop

fail() {
  echo "$*" >&2
  exit 1
}

case ${1:-} in
  --remove)
    rm -f -- "$entry"
    echo "Quitado del menú / Removed from the menu: $entry"
    exit 0
    ;;
  '') ;;
  *) fail "usage: $0 [--remove]" ;;
esac

# A desktop entry is UTF-8 text whose values hold no control characters; and a percent sign in
# Exec, although the format can escape it, makes GLib's launcher (GNOME's menu uses it) refuse
# the entry.
if [ "$(printf '%s.' "$here" | LC_ALL=C tr -d '[:cntrl:]%')" != "$here." ] \
  || ! printf '%s' "$here" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  fail "El nombre de esta carpeta no cabe en el menú; muévela a una carpeta de nombre sencillo." \
    "/ This folder's name cannot go into the menu; move it to a plainly named folder: $here"
fi
[ -x "$here/$name" ] || fail "No está el programa / The program is missing: $here/$name"

# The menu starts whatever is at this path. Whoever else may write this folder or one that holds
# it could put a program of theirs there, at once or once this folder is moved or gone (below
# /tmp, say: its sticky bit guards the entries others made, not a name that is free). So each
# folder up to / must belong to this user or to root, and be writable by its owner alone.
uid=$(id -u)
dir=$here
while :; do
  owner=$(stat -c %u -- "$dir") && mode=$(stat -c %a -- "$dir") || fail "stat: $dir"
  if { [ "$owner" != "$uid" ] && [ "$owner" != 0 ]; } || [ $((0$mode & 022)) -ne 0 ]; then
    fail "Otros usuarios pueden cambiar esta carpeta o una de las que la contienen; mueve la" \
      "carpeta del programa a tu carpeta personal. / Other users can change this folder or one" \
      "that holds it; move the program's folder into your home folder: $dir"
  fi
  [ "$dir" = / ] && break
  dir=$(dirname -- "$dir")
done

# A string value: backslashes doubled.
string_value() {
  printf '%s' "$1" | sed 's/\\/\\\\/g'
}
# A quoted argument of Exec: quoting escapes (\ " ` $), then escaped as a string value.
exec_argument() {
  string_value "\"$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g')\""
}

mkdir -p -- "$applications"
# A new file of an unguessable name, never one that is there already (or a link planted there).
partial=$(mktemp -- "$applications/.$name.desktop.XXXXXXXX") || fail "mktemp: $applications"
trap 'rm -f -- "$partial"' EXIT
{
  grep -v -e '^Exec=' -e '^TryExec=' -e '^Icon=' -e '^Path=' "$here/$name.desktop"
  printf 'Exec=%s\n' "$(exec_argument "$here/$name")"
  printf 'TryExec=%s\n' "$(string_value "$here/$name")"
  printf 'Icon=%s\n' "$(string_value "$here/$name.png")"
  printf 'Path=%s\n' "$(string_value "$here")"
} >"$partial"
# mktemp makes it for its owner alone; the entry gets the mode the user's files usually have.
chmod "$(printf '%o' $((0666 & ~0$(umask))))" -- "$partial"
mv -f -- "$partial" "$entry"
echo "Añadido al menú / Added to the menu: $entry"
