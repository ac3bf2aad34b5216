# Shared by build-deps.sh and build-window-deps.sh; source it. Uses the caller's `started` (the
# start time), `work` (the temporary folder) and `src` (where sources are unpacked).

elapsed() {
  local s=$(($(date +%s) - started))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

installed() { dpkg-query -W -f='${Version}' "$1"; }
# Source versions the archive offers, newest first. The newest is not always downloadable (a
# mirror may list a security upload before it carries its files), so every one is a candidate.
offered() { apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u -r -V | xargs; }

# Runs a command with its output in a log; on failure shows the end of the log and stops.
quietly() {
  local log="$work/$1.log"
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "Failed: $*" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
}

# Fetches and unpacks (with Debian's patches) the newest source of $1 that can be downloaded;
# sets source_dir and source_version.
fetch_source() {
  local name=$1 v up
  for v in $(offered "$name"); do
    if (cd "$src" && apt-get source -qq "$name=$v" >>"$work/fetch-$name.log" 2>&1); then
      up=${v#*:}
      source_dir="$src/$name-${up%-*}"
      source_version=$v
      return 0
    fi
    echo "  $name $v is listed by the archive but cannot be downloaded; trying the one before" >&2
  done
  echo "No source of $name could be downloaded:" >&2
  cat "$work/fetch-$name.log" >&2
  exit 1
}
