#!/usr/bin/env bash
# Installs the Debian packages the Windows cross-build needs, and a deb-src entry so that the
# sources of OpenSSL, curl and libarchive can be fetched with `apt-get source`.
# Idempotent: nothing is installed or updated when everything is present. Root or sudo.
#   apt-packages.sh [--no-install]   --no-install: only checks, and fails naming what is missing
set -euo pipefail

install=true
case "${1:-}" in
  --no-install) install=false ;;
  "") ;;
  *) echo "usage: $0 [--no-install]" >&2; exit 2 ;;
esac

packages=(
  # the cross compiler with the posix thread model (std::thread, std::mutex), and Wine to run
  # what it builds
  g++-mingw-w64-x86-64-posix wine wine64
  # the one MinGW library Debian ships; the others are built from Debian's sources
  libz-mingw-w64-dev
  # building those sources
  dpkg-dev cmake ninja-build make perl googletest
  # header-only libraries shared with the native build
  libboost1.81-dev nlohmann-json3-dev
  # the smoke test's server and throw-away CA
  nginx-light openssl
  # the setup program; the tests that look at it and at the window's message under Wine, which
  # takes the language from the C library's locale (es_ES.UTF-8 made below)
  nsis xvfb xauth xdotool imagemagick locales
)

source "$(dirname "$0")/../lib/apt.sh"
find_missing "${packages[@]}"

# Source entries mirroring the binary ones of the machine's Debian archive, in a file of our own:
# the machine's own source lists stay untouched.
src_list=/etc/apt/sources.list.d/zelq-deb-src.sources
need_sources=false
if [ ! -f "$src_list" ] && ! apt-get source --print-uris -qq openssl >/dev/null 2>&1; then
  need_sources=true
fi
need_locale=false
if ! locale -a 2>/dev/null | grep -qix 'es_ES.utf8'; then need_locale=true; fi

if ! $install; then
  lacking=("${missing[@]}")
  if $need_sources; then lacking+=("(the deb-src entries)"); fi
  if $need_locale; then lacking+=("(the es_ES.UTF-8 locale)"); fi
  if [ "${#lacking[@]}" -gt 0 ]; then
    echo "Missing for the Windows cross-build: ${lacking[*]}. Install them with" \
      "\`bash scripts/windows/apt-packages.sh\` (as root or with sudo)." >&2
    exit 1
  fi
  exit 0
fi

need_update=false
if $need_sources; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    # one-line format: turn every "deb URI SUITE COMPONENTS" into a deb822 stanza
    awk '$1 == "deb" { i = 2; opts = "";
                       if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1);
                       for (j = i + 2; j <= NF; j++) printf " %s", $j; printf "\n\n" }' \
      /etc/apt/sources.list
  fi | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=true
fi

if $need_update || [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $need_locale; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(es_ES.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
