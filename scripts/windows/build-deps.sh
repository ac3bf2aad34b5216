#!/usr/bin/env bash
# Builds the static Windows (x86_64-w64-mingw32) libraries that cmake/toolchains/mingw-w64.cmake
# links: OpenSSL 3, curl (OpenSSL backend) and libarchive from Debian's source packages, GoogleTest
# and GoogleMock from Debian's googletest, and links to Debian's Boost and nlohmann/json headers;
# then, with build-window-deps.sh, the WebView2 SDK and wxWidgets for the window, each with a
# stamp of its own. They go into ZELQ_WINDOWS_DEPS, default
# ${XDG_CACHE_HOME:-$HOME/.cache}/zelq-windows-deps, outside the checkout.
#
#   build-deps.sh               builds when what the folder was built from changed, else reuses it
#   build-deps.sh --check       also runs the smoke test (scripts/windows/smoke) on a reused folder
#   build-deps.sh --no-install  installs no Debian package (apt-packages.sh --no-install): stops,
#                               naming them, when some are missing; for a run in the background,
#                               where a sudo prompt would wait unseen
#
# A new folder is built in a temporary place and must pass the smoke test before it replaces the
# old one. The build trees go away with the temporary place.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
started=$(date +%s)

check=false
apt_options=()
for arg in "$@"; do
  case "$arg" in
    --check) check=true ;;
    --no-install) apt_options=(--no-install) ;;
    *) echo "usage: $0 [--check] [--no-install]" >&2; exit 2 ;;
  esac
done

prefix="${ZELQ_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelq-windows-deps}"
prefix="${prefix%/}"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
triple=x86_64-w64-mingw32
toolchain="$repo/cmake/toolchains/mingw-w64.cmake"

source "$here/deps-lib.sh"

bash "$here/apt-packages.sh" "${apt_options[@]}"
# Some of the libraries' configure checks run test programs, through Wine.
source "$here/wine-env.sh"
zelq_wine_ready

# What the folder is built from. Bump `recipe` when the steps below change in a way these lists
# do not show.
recipe=1
openssl_options=(mingw64 "--cross-compile-prefix=$triple-" no-shared no-tests no-module --libdir=lib)
# Windows reads openssl.cnf, engines and providers from these folders at run time. They must be
# ones only administrators can write: this machine's paths would mean C:\root\... there, which any
# user may create. Given to make, not Configure: Perl on Linux does not take C:/... for an
# absolute path, and Configure would put $prefix in front of it.
openssl_dirs=("OPENSSLDIR=C:/Program Files/Common Files/SSL"
  "ENGINESDIR=C:/Program Files/OpenSSL/lib/engines-3"
  "MODULESDIR=C:/Program Files/OpenSSL/lib/ossl-modules")
curl_options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
  -DHTTP_ONLY=ON -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DCURL_WINDOWS_SSPI=OFF
  # no CA file or folder compiled in: the program trusts the Windows store (CURLSSLOPT_NATIVE_CA)
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
  # nor another OpenSSL installation's openssl.cnf
  -DCURL_DISABLE_OPENSSL_AUTO_LOAD_CONFIG=ON
  -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF
  -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF
  -DCURL_USE_GSSAPI=OFF -DENABLE_ARES=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON
  # file names given to libcurl are UTF-8, as everywhere else in the program
  -DENABLE_UNICODE=ON)
libarchive_options=(-DENABLE_ZLIB=ON -DENABLE_CNG=ON -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF
  -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=OFF
  -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF
  -DENABLE_PCREPOSIX=OFF -DPOSIX_REGEX_LIB=NONE -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF
  -DENABLE_XATTR=OFF -DENABLE_ACL=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF
  -DENABLE_TEST=OFF -DENABLE_WERROR=OFF)
gtest_options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  # gtest uses Windows' own threads on MinGW; this only spares its users a Threads dependency
  -Dgtest_disable_pthreads=ON)

# Each version looked up on a line of its own, so that a failed lookup stops the script here.
compiler_package=$(installed g++-mingw-w64-x86-64-posix)
mingw_package=$(installed mingw-w64-x86-64-dev)
zlib_package=$(installed libz-mingw-w64-dev)
googletest_package=$(installed googletest)
boost_package=$(installed libboost1.81-dev)
json_package=$(installed nlohmann-json3-dev)
openssl_sources=$(offered openssl)
curl_sources=$(offered curl)
libarchive_sources=$(offered libarchive)
stamp=$(
  echo "recipe $recipe"
  echo "compiler $compiler_package / mingw-w64 $mingw_package"
  echo "zlib $zlib_package"
  echo "googletest $googletest_package: ${gtest_options[*]}"
  echo "headers boost $boost_package nlohmann $json_package"
  echo "openssl $openssl_sources: ${openssl_options[*]} ${openssl_dirs[*]}"
  echo "curl $curl_sources: ${curl_options[*]}"
  echo "libarchive $libarchive_sources: ${libarchive_options[*]}"
)

if [ -f "$prefix/zelq-deps.stamp" ] && [ "$(cat "$prefix/zelq-deps.stamp")" = "$stamp" ]; then
  if $check; then
    bash "$here/smoke/run-smoke.sh" "$prefix"
  fi
  echo "Windows libraries in $prefix are up to date ($(du -sh "$prefix" | cut -f1)); took $(elapsed)"
  bash "$here/build-window-deps.sh" "$prefix"
  exit 0
fi

echo "Building the Windows libraries into $prefix with $jobs jobs (10 to 20 minutes on 2 cores)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"  # DESTDIR: files land in $stage$prefix, with $prefix written inside them
dest="$stage$prefix"
src="$work/src"
mkdir -p "$dest" "$src"

cmake_project() {
  local name=$1 dir=$2
  shift 2
  quietly "$name" cmake -G Ninja -S "$dir" -B "$work/build-$name" --toolchain "$toolchain" \
    -DZELQ_WINDOWS_DEPS="$dest" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

versions=()
step() { echo "  $1 ($(elapsed))"; }

step "OpenSSL"
fetch_source openssl
versions+=("openssl $source_version")
(
  cd "$source_dir"
  quietly openssl env CC=gcc-posix ./Configure "${openssl_options[@]}" --prefix="$prefix"
  quietly openssl make -j"$jobs" "${openssl_dirs[@]}" build_libs
  quietly openssl make "${openssl_dirs[@]}" DESTDIR="$stage" install_dev
)
for dir in "${openssl_dirs[@]}"; do
  if ! grep -aqF "${dir%%=*}: \"${dir#*=}\"" "$dest/lib/libcrypto.a"; then
    echo "libcrypto does not have $dir built in" >&2
    exit 1
  fi
done

step "headers and CMake packages for Boost and nlohmann/json"
mkdir -p "$dest/system-include"
ln -s /usr/include/boost "$dest/system-include/boost"
ln -s /usr/include/nlohmann "$dest/system-include/nlohmann"
boost_version=$(sed -n 's/^#define BOOST_VERSION \([0-9]*\).*/\1/p' /usr/include/boost/version.hpp)
boost_version="$((boost_version / 100000)).$((boost_version / 100 % 1000)).$((boost_version % 100))"
json_version=$(sed -n 's/^#define NLOHMANN_JSON_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' \
  /usr/include/nlohmann/detail/abi_macros.hpp | paste -sd.)
write_header_package() {  # name version target [aliases...]
  local name=$1 version=$2 target=$3 dir="$dest/lib/cmake/$1"
  shift 3
  mkdir -p "$dir"
  {
    echo "# $name headers from Debian's /usr/include, through the deps folder's system-include."
    echo "# Written by scripts/windows/build-deps.sh."
    echo "if(NOT TARGET $target)"
    echo "  add_library($target INTERFACE IMPORTED)"
    echo "  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES"
    echo "                        \"\${CMAKE_CURRENT_LIST_DIR}/../../../system-include\")"
    for alias in "$@"; do
      echo "  add_library($alias INTERFACE IMPORTED)"
      echo "  set_target_properties($alias PROPERTIES INTERFACE_LINK_LIBRARIES $target)"
    done
    echo "endif()"
    echo "foreach(component IN LISTS ${name}_FIND_COMPONENTS)"
    echo "  if(NOT component STREQUAL \"headers\")"
    echo "    set(${name}_FOUND FALSE)"
    echo "    set(${name}_NOT_FOUND_MESSAGE"
    echo "        \"only the headers of $name are built for Windows, not \${component}\")"
    echo "  endif()"
    echo "endforeach()"
  } >"$dir/${name}Config.cmake"
  {
    echo "set(PACKAGE_VERSION $version)"
    echo "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)"
    echo "  set(PACKAGE_VERSION_COMPATIBLE FALSE)"
    echo "else()"
    echo "  set(PACKAGE_VERSION_COMPATIBLE TRUE)"
    echo "  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)"
    echo "    set(PACKAGE_VERSION_EXACT TRUE)"
    echo "  endif()"
    echo "endif()"
  } >"$dir/${name}ConfigVersion.cmake"
}
write_header_package Boost "$boost_version" Boost::headers Boost::boost
write_header_package nlohmann_json "$json_version" nlohmann_json::nlohmann_json

step "GoogleTest and GoogleMock"
versions+=("googletest $googletest_package")
cmake_project googletest /usr/src/googletest "${gtest_options[@]}"
quietly googletest cmake --build "$work/build-googletest" -j "$jobs"
quietly googletest env DESTDIR="$stage" cmake --install "$work/build-googletest"

step "curl"
fetch_source curl
versions+=("curl $source_version")
cmake_project curl "$source_dir" "${curl_options[@]}"
quietly curl cmake --build "$work/build-curl" -j "$jobs"
quietly curl env DESTDIR="$stage" cmake --install "$work/build-curl"
rm -rf "$dest/share/man" "$dest/share/aclocal"

step "libarchive"
fetch_source libarchive
versions+=("libarchive $source_version")
cmake_project libarchive "$source_dir" "${libarchive_options[@]}"
# Only the static library: the full install would add a DLL and its import library, which a
# search for "archive" would find first.
quietly libarchive cmake --build "$work/build-libarchive" -j "$jobs" --target archive_static
install -D -m 644 "$work/build-libarchive/libarchive/libarchive_static.a" "$dest/lib/libarchive.a"
install -m 644 "$source_dir"/libarchive/archive{,_entry}.h "$dest/include"
sed 's/-lBcrypt/-lbcrypt/' "$work/build-libarchive/build/pkgconfig/libarchive.pc" \
  >"$dest/lib/pkgconfig/libarchive.pc"

# Everything must name the final folder, never the temporary one. curl's pkg-config file and
# curl-config name OpenSSL's libraries by their path in the temporary one.
{ grep -rlIZ --exclude='*.a' -- "$stage" "$dest" || true; } | xargs -0 -r sed -i "s|$stage||g"
if grep -rlI --exclude='*.a' -- "$stage" "$dest" >&2; then
  echo "These files name the temporary build folder $stage" >&2
  exit 1
fi
echo "$stamp" >"$dest/zelq-deps.stamp"
printf '%s\n' "${versions[@]}" >"$dest/versions.txt"

step "smoke test"
bash "$here/smoke/run-smoke.sh" "$dest"

rm -rf "$prefix.old"
if [ -e "$prefix" ]; then mv "$prefix" "$prefix.old"; fi
mkdir -p "$(dirname "$prefix")"
mv "$dest" "$prefix"
# The window's libraries have stamps of their own (build-window-deps.sh) and stay.
for own in webview2 wxwidgets; do
  if [ -d "$prefix.old/$own" ]; then mv "$prefix.old/$own" "$prefix/$own"; fi
done
rm -rf "$prefix.old" "$work"
echo "Built the Windows libraries into $prefix ($(du -sh "$prefix" | cut -f1)) in $(elapsed):"
sed 's/^/  /' "$prefix/versions.txt"
bash "$here/build-window-deps.sh" "$prefix"
