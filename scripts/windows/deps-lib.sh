# Shared by build-deps.sh and build-window-deps.sh; source it. Uses the caller's `started` (the
# start time), `work` (the temporary folder) and `src` (where sources are unpacked).

elapsed() {
  local s=$(($(date +%s) - started))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# Both print a version list, or fail saying why. Take their output into a variable of its own
# (`v=$(installed x)`), never into a longer text: inside another command's arguments a failure
# is lost, and the build fails later, far from its cause.

# The installed version of the Debian package $1.
installed() {
  local version
  if ! version=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null) || [ -z "$version" ]; then
    echo "The Debian package $1 is not installed (scripts/windows/apt-packages.sh installs it)" >&2
    return 1
  fi
  echo "$version"
}

# Source versions the archive offers, newest first. The newest is not always downloadable (a
# mirror may list a security upload before it carries its files), so every one is a candidate.
# apt-cache says nothing, and succeeds, when it knows no source of that name.
offered() {
  local listing versions
  if ! listing=$(apt-cache showsrc --only-source "$1" 2>&1); then
    echo "apt-cache cannot list the sources of $1:" >&2
    echo "$listing" >&2
    return 1
  fi
  versions=$(sed -n 's/^Version: //p' <<<"$listing" | sort -u -r -V | xargs)
  if [ -z "$versions" ]; then
    echo "The package archive offers no source of $1: no deb-src entries, or no \`apt-get" \
      "update\` since they were added (scripts/windows/apt-packages.sh does both)" >&2
    return 1
  fi
  echo "$versions"
}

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
  local name=$1 v up candidates
  candidates=$(offered "$name")
  for v in $candidates; do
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
