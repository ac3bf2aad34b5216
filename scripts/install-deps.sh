#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# Idempotent: packages already present are left alone. Runs as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format git
  # the shell and its web view
  libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
  # backend libraries
  libboost1.81-all-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libarchive-dev
  libsodium-dev  # the release kit: minisign's key files, as minisign makes them
  # tests and benchmarks; clang 19 with its runtime for the libFuzzer targets
  googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool iproute2 procps clang-19 libclang-rt-19-dev
  openssl minisign nginx-light openssh-server openssh-client
  # an office's proxy, for the release-shaped suite
  tinyproxy-bin
  # the Linux menu entry is checked and started as desktops do
  desktop-file-utils libglib2.0-bin
  # page tooling: Node for Vite/Vitest, Chromium for browser tests, ImageMagick for artwork
  nodejs npm chromium imagemagick librsvg2-bin
)

source "$(dirname "$0")/lib/apt.sh"
find_missing "${packages[@]}"

# A Node that is already here (Debian's, or a newer one from elsewhere with its own npm) is kept;
# without one, Debian's nodejs and npm are installed.
if command -v node >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v npm >/dev/null; then
  # Debian's npm would replace a Node from elsewhere, so it is not installed beside one.
  echo "Node $(node --version) is here without npm: install the npm that goes with it (for" \
    "Debian's nodejs, the npm package), then run this again." >&2
  exit 1
fi

# The page's tools (Vite 6, Vitest 3, playwright-core 1.61) support Node 18 or newer, so Debian 12's
# own nodejs (18.20) is enough.
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)'; then
  echo "Node $(node --version) is too old: the page's tools need Node 18 or newer (Debian 12's" \
    "nodejs package is enough). Install one, then run this again." >&2
  exit 1
fi

# The page's npm packages, from the lockfile; reinstalled only when the lockfile changed.
ui=$(cd "$(dirname "$0")/../ui" && pwd)
if [ ! -f "$ui/node_modules/.package-lock.json" ] || [ "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]; then
  (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
fi
