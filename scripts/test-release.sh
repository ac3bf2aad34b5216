#!/usr/bin/env bash
# The build as it ships, end to end: the `release` and `windows-release` presets built as a maker
# builds them (keys made by `zelq-release keygen`, a release host given by name, no extra CA), a
# site made by the kit from the build's own packages, and the whole path a user lives against it,
# in a network namespace of the run's own (tests/release/world.sh): the host's name known only to
# that namespace's hosts file, its CA only in the system's store. Each platform is run three ways:
# trusting the host, not trusting it (every answer is then an unreachable host's), and behind an
# office's proxy (on Windows both the https_proxy variable and the user's own proxy setting).
#
#   bash scripts/test-release.sh [linux|windows]...    (both when none is named)
#
# Needs root (namespaces); the Windows part needs the Windows libraries of
# scripts/windows/build-deps.sh. Builds only what it runs, in build/release and
# build/windows-release; the keys stay in build/release-shaped/ so that later runs rebuild little.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
platforms=("$@")
if [ "${#platforms[@]}" -eq 0 ]; then platforms=(linux windows); fi
for platform in "${platforms[@]}"; do
  case $platform in linux | windows) ;; *) echo "usage: test-release.sh [linux|windows]..." >&2; exit 2 ;; esac
done
wants() { [[ " ${platforms[*]} " == *" $1 "* ]]; }

if [ "$(id -u)" -ne 0 ]; then
  echo "The release-shaped suite needs root (network and mount namespaces); skipped."
  exit 0
fi
bash scripts/install-deps.sh
if wants windows; then bash scripts/windows/apt-packages.sh; fi
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
started=$SECONDS
quietly() {  # LOG COMMAND...: COMMAND's output only when it fails
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "failed: $*" >&2
    return 1
  fi
}

state=$root/build/release-shaped
run=$(mktemp -d)
chmod 755 "$run"
mkdir -p "$state"
source tests/release/lib.sh
source tests/release/world.sh
cleanup() {
  world_down
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$run"
}
trap cleanup EXIT

# ---- The maker's kit and keys --------------------------------------------------------------
echo "== The maker's keys"
# The kit of the sanitized build, which the test command has built already.
if [ ! -f build/asan/build.ninja ]; then quietly "$run/kit-configure.log" cmake --preset asan; fi
quietly "$run/kit.log" cmake --build --preset asan --target zelq-release
kit=$root/build/asan/zelq-release
keys=$state/keys
passphrase=$state/passphrase
if [ ! -s "$state/settings" ] || [ ! -f "$keys/update.pub" ]; then
  rm -rf "$keys"
  printf 'a maker keeps this elsewhere\n' >"$passphrase"
  "$kit" keygen "$keys" --passphrase-fd 3 3<"$passphrase" >"$state/settings"
fi
read -r -a key_settings <"$state/settings"
host_settings=(-DZELQ_RELEASE_HOST="$world_host" "${key_settings[@]}" -DZELQ_EXTRA_CA_FILE=)
now_version=$(sed -n 's/^ *project(zelq_tv_install VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
next_version=${now_version%.*}.$((${now_version##*.} + 1))
feed_version=1.4.0
echo "   version N $now_version, N+1 $next_version; release host $world_host"

# ---- The builds: N+1 first, so that the build folders end at N -----------------------------
build_variant() {  # PRESET VERSION TARGET...
  local preset=$1 version=$2
  shift 2
  local extra=()
  if [ "$preset" = windows-release ]; then extra=(-DZELQ_REQUIRE_WINDOW=ON); fi
  quietly "$run/$preset-configure.log" cmake --preset "$preset" "${host_settings[@]}" \
    -DZELQ_VERSION="$version" "${extra[@]}"
  quietly "$run/$preset-build.log" cmake --build --preset "$preset" --target "$@"
}
if wants linux; then
  echo "== Building the release (Linux)"
  build_variant release "$next_version" package
  cp "build/release/zelq-tv-install-$next_version-linux-x86_64.tar.gz" "$run/"
  build_variant release "" package zelq-headless
  cp "build/release/zelq-tv-install-$now_version-linux-x86_64.tar.gz" "$run/"
  linux_next=$run/zelq-tv-install-$next_version-linux-x86_64.tar.gz
  linux_now=$run/zelq-tv-install-$now_version-linux-x86_64.tar.gz
  linux_headless=$root/build/release/zelq-headless
  payload=$root/build/release/resources/payload/zelq-tv.ipk
fi
if wants windows; then
  echo "== Building the release (Windows)"
  setup_name() { echo "zelq-tv-install-$1-windows-x86_64-setup.exe"; }
  build_variant windows-release "$next_version" zelq_setup
  cp "build/windows-release/$(setup_name "$next_version")" "$run/"
  build_variant windows-release "" zelq_setup zelq-headless
  cp "build/windows-release/$(setup_name "$now_version")" "$run/"
  windows_next=$run/$(setup_name "$next_version")
  windows_now=$run/$(setup_name "$now_version")
  windows_headless=$root/build/windows-release/zelq-headless.exe
  payload=${payload:-$root/build/windows-release/resources/payload/zelq-tv.ipk}
fi
echo "   built in $((SECONDS - started)) s"

# ---- The site, made by the kit --------------------------------------------------------------
echo "== The site"
site=$run/site
head -c 30000 /dev/urandom >"$run/VADIZIVUZadado.wgt"
quietly "$run/feed-webos.log" "$kit" feed --keys "$keys" --brand webos --package "$payload" \
  --url "https://$world_host/webos/zelq-tv-$feed_version.ipk" --version "$feed_version" \
  --app-id com.zelq.iptvplayer --notes "release-shaped" --out "$site" --passphrase-fd 3 3<"$passphrase"
quietly "$run/feed-samsung.log" "$kit" feed --keys "$keys" --brand samsung \
  --package "$run/VADIZIVUZadado.wgt" --url "https://$world_host/samsung/zelq-tv-2.5.0.wgt" \
  --version 2.5.0 --app-id zelqIPTVpl.VADIZIVUZadado --out "$site" --passphrase-fd 3 3<"$passphrase"
packages=()
if wants linux; then packages+=("$linux_next"); fi
if wants windows; then packages+=("$windows_next"); fi
quietly "$run/update.log" "$kit" update --keys "$keys" --version "$next_version" \
  --url-base "https://$world_host" --out "$site" --passphrase-fd 3 "${packages[@]}" 3<"$passphrase"
"$kit" check --keys "$keys" --current "$now_version" "$site"
chmod -R a+rX "$site"

# ---- The world, and the path a user lives -----------------------------------------------------
world_up "$run" "$site"
echo "== The kit checks the live host as the installer sees it"
in_world "$world_trusted" "$world_named" "$kit" check --keys "$keys" --current "$now_version" \
  "https://$world_host"

if wants linux; then
  source tests/release/linux.sh
  linux_case untrusted "$world_system" "$world_named"
  linux_case trusted "$world_trusted" "$world_named"
  linux_case proxy "$world_trusted" "$world_unnamed" "$world_proxy"
fi
if wants windows; then
  source tests/release/windows.sh
  # A host it does not trust first: a root Wine once took into the prefix cannot linger there.
  windows_prefix release
  windows_case untrusted "$world_system" "$world_named"
  windows_case trusted "$world_trusted" "$world_named"
  windows_case system-proxy "$world_trusted" "$world_unnamed" system
  windows_case variable-proxy "$world_trusted" "$world_unnamed" variable
fi
echo "The release-shaped suite passed in $((SECONDS - started)) s."
