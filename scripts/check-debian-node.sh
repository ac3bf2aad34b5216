#!/usr/bin/env bash
# Shows that Debian 12's own Node (18) is enough, on a machine whose installed Node is another
# one. The packages that `apt-get install nodejs npm` would bring are downloaded and unpacked under
# a cache folder, never installed; each command then runs in a private mount namespace where the
# unpacked /usr/share/nodejs (Debian's node keeps built-in modules and npm there) stands over the
# machine's, with the unpacked node and npm first in PATH. The machine's Node stays as it is.
#
# Usage (as root): scripts/check-debian-node.sh [STAGE...], each STAGE a stage_* function below
# (all of them when none is named): page, the page's npm ci from the lockfile, types, unit tests,
# build and browser tests, on a copy of ui/ so that the checkout's node_modules stay the machine
# Node's; e2e, a build of its own (build/debian-node, without the window) whose resource folder
# ships Debian's Node and LG's webOS tools installed by Debian's npm, and the e2e suite run with
# them against the simulated LG television.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZELQ_DEBIAN_NODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelq-debian-node}
tree=$cache/root

if [ "$(id -u)" -ne 0 ]; then
  echo "run this as root: it makes a private mount namespace" >&2
  exit 1
fi

# Debian 12's nodejs, whatever Node this machine has installed.
debian_node_version() {
  apt-cache madison nodejs | awk '$3 ~ /^18\./ { print $3; exit }'
}

# Unpacks into $tree what installing Debian's nodejs and npm would add to this machine (apt's
# own answer, simulated); done again only when that list changes.
fetch_debian_node() {
  local version wanted
  version=$(debian_node_version)
  if [ -z "$version" ]; then
    apt-get update -qq
    version=$(debian_node_version)
  fi
  [ -n "$version" ] || { echo "no Debian nodejs 18 is known to apt" >&2; return 1; }
  wanted=$(apt-get install -s --no-install-recommends "nodejs=$version" npm |
    sed -nE 's/^Inst ([^ ]+) (\[[^]]*\] )?\(([^ ]+) .*/\1=\3/p' | sort)
  if [ -f "$cache/packages" ] && [ "$(cat "$cache/packages")" = "$wanted" ] && [ -x "$tree/usr/bin/node" ]; then
    return 0
  fi
  echo "downloading $(wc -l <<<"$wanted") Debian packages for nodejs $version into $cache"
  rm -rf "$cache/debs" "$tree" "$cache/packages"
  mkdir -p "$cache/debs" "$tree"
  # shellcheck disable=SC2086 # one package=version per word
  (cd "$cache/debs" && apt-get download -qq -o APT::Sandbox::User=root $wanted)
  for deb in "$cache/debs"/*.deb; do dpkg-deb -x "$deb" "$tree"; done
  printf '%s\n' "$wanted" >"$cache/packages"
}

# Runs a command with Debian's Node: in a mount namespace of its own, the unpacked module folders
# over the machine's, node and npm from the unpacked tree, libnode from beside them.
with_debian_node() {
  local libdir dir mounts=()
  libdir=$(dirname "$(find "$tree/usr/lib" -name 'libnode.so.*' -print -quit)")
  for dir in usr/share/nodejs usr/lib/nodejs "${libdir#"$tree"/}/nodejs"; do
    [ -d "$tree/$dir" ] || continue
    # A machine without Debian's Node has no such folder to mount over; an empty one is made.
    [ -d "/$dir" ] || mkdir -p "/$dir"
    mounts+=("/$dir")
  done
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --propagation private -- bash -euo pipefail -c '
    tree=$1 libdir=$2 count=$3
    shift 3
    for dir in "${@:1:count}"; do mount --bind "$tree$dir" "$dir"; done
    shift "$count"
    export PATH="$tree/usr/bin:$PATH" LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    [ "$(command -v node)" = "$tree/usr/bin/node" ] || { echo "node is not the unpacked one" >&2; exit 1; }
    exec "$@"' bash "$tree" "$libdir" "${#mounts[@]}" "${mounts[@]}" "$@"
}

step() {
  echo "== $*"
  "$@"
}

check_node_version() {
  local v
  v=$(with_debian_node node --version)
  echo "node $v, npm $(with_debian_node npm --version), from $tree/usr/bin"
  [[ $v == v18.20.* ]] || { echo "expected Debian 12's Node v18.20.x, got $v" >&2; return 1; }
}

# shellcheck disable=SC2317 # stages are called by name
stage_page() {
  local work=$cache/page
  rm -rf "$work"
  mkdir -p "$work"
  tar -C "$repo/ui" --exclude=./node_modules --exclude=./dist --exclude=./test-output -cf - . | tar -C "$work" -xf -
  in_page() { (cd "$work" && with_debian_node "$@"); }
  step in_page npm ci --no-audit --no-fund
  step in_page npm run --silent typecheck
  step in_page npm test --silent
  step in_page npm run --silent build
  step in_page npm run --silent test:browser
}

# shellcheck disable=SC2317 # stages are called by name
stage_e2e() {
  local build=$repo/build/debian-node
  step with_debian_node cmake --preset debug -B "$build" -DZELQ_BUILD_APP=OFF -DZELQ_BUILD_BENCH=OFF \
    -DZELQ_NODE_EXE=NOTFOUND -DNPM_EXECUTABLE=NOTFOUND >/dev/null
  step with_debian_node cmake --build "$build" -j "$(nproc)" --target zelq-headless zelq_e2e_tests zelq_resources
  echo "the shipped runtime/node: $("$build/resources/runtime/node" --version 2>/dev/null || with_debian_node "$build/resources/runtime/node" --version)"
  step with_debian_node ctest --test-dir "$build" -L e2e --output-on-failure
}

stages=("$@")
[ "${#stages[@]}" -gt 0 ] || stages=(page e2e)
for stage in "${stages[@]}"; do
  declare -F "stage_$stage" >/dev/null || { echo "no stage named $stage" >&2; exit 2; }
done

fetch_debian_node
check_node_version
for stage in "${stages[@]}"; do "stage_$stage"; done
echo "the machine's own node is still $(node --version)"
echo "Debian's Node: every stage passed"
