#!/usr/bin/env bash
# Builds what the Windows window needs, each in a folder of its own inside the deps folder with its
# own stamp, so that each is made again only when what it is made from changes:
#   webview2/     the WebView2 SDK (headers and WebView2Loader.dll), restored with the ordinary
#                 .NET client from NuGet and checked against the package's pinned SHA-512
#   wxwidgets/    wxWidgets 3.2 for MinGW-w64 from Debian's source package, static, with the
#                 Edge web-view backend built against that SDK (about 12 minutes on 2 cores)
# Called by build-deps.sh:  build-window-deps.sh DEPS
# Debian does not package .NET: without `dotnet` nothing is built, and the project leaves the
# window and its setup program out of the Windows build (CMake says so as well).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix=${1%/}
started=$(date +%s)
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
triple=x86_64-w64-mingw32

if ! command -v dotnet >/dev/null; then
  echo "No .NET SDK (dotnet) on this machine, and Debian does not package it: the WebView2 SDK"
  echo "cannot be restored, so the Windows window (zelq-tv-install.exe) and its setup program are"
  echo "left out of the Windows build. Everything else is built and tested."
  exit 0
fi

source "$here/deps-lib.sh"

# The SDK: this version, and the SHA-512 (Base64, as NuGet writes it) of its package.
sdk_version=1.0.2903.40
sdk_sha512=pDLSrpyma3xyOGXlw3Aowy7XceBdeJbukZzKLVdPCFvyfnn8PrCLylMn6c456ja0TcOOal8IdQCVONDRU2OGkw==

# wxWidgets: the static libraries of the base and the GUI, with the web view's Edge backend; what
# Debian's source lacks (its bundled image and XML libraries are stripped) or the program does not
# use is off. zlib is the MinGW one Debian ships.
wx_options=(-DwxBUILD_SHARED=OFF -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF -DwxBUILD_DEMOS=OFF
  -DwxUSE_ZLIB=sys -DwxUSE_EXPAT=OFF -DwxUSE_LIBJPEG=OFF -DwxUSE_LIBPNG=OFF -DwxUSE_LIBTIFF=OFF
  -DwxUSE_NANOSVG=OFF -DwxUSE_SVG=OFF -DwxUSE_ARTPROVIDER_TANGO=OFF -DwxUSE_XML=OFF
  -DwxUSE_XRC=OFF -DwxUSE_REGEX=OFF -DwxUSE_LIBLZMA=OFF -DwxUSE_HTML=OFF -DwxUSE_WXHTML_HELP=OFF
  -DwxUSE_AUI=OFF -DwxUSE_PROPGRID=OFF -DwxUSE_RIBBON=OFF -DwxUSE_STC=OFF -DwxUSE_RICHTEXT=OFF
  -DwxUSE_MEDIACTRL=OFF -DwxUSE_OPENGL=OFF -DwxUSE_WEBREQUEST=OFF -DwxUSE_DEBUGREPORT=OFF
  -DwxUSE_SOCKETS=OFF -DwxUSE_IPC=OFF -DwxUSE_FS_INET=OFF -DwxUSE_URL=OFF -DwxUSE_PROTOCOL=OFF
  -DwxUSE_WEBVIEW=ON -DwxUSE_WEBVIEW_EDGE=ON -DwxUSE_WEBVIEW_IE=OFF)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whether DIR holds what STAMP says.
up_to_date() { [ -f "$1/zelq.stamp" ] && [ "$(cat "$1/zelq.stamp")" = "$2" ]; }

# Puts the finished folder STAGED in place of DIR, with STAMP.
replace() {
  echo "$3" >"$1/zelq.stamp"
  rm -rf "$2.old"
  if [ -e "$2" ]; then mv "$2" "$2.old"; fi
  mv "$1" "$2"
  rm -rf "$2.old"
}

# ---- The WebView2 SDK ----------------------------------------------------------------------
sdk_dir="$prefix/webview2"
sdk_stamp="Microsoft.Web.WebView2 $sdk_version sha512 $sdk_sha512"
if up_to_date "$sdk_dir" "$sdk_stamp"; then
  echo "WebView2 SDK $sdk_version in $sdk_dir is up to date"
else
  echo "Restoring the WebView2 SDK $sdk_version with dotnet"
  mkdir -p "$work/restore"
  # A project that only downloads the package: nothing is built.
  cat >"$work/restore/webview2.csproj" <<EOF
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net8.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.Web.WebView2" Version="[$sdk_version]" /></ItemGroup>
</Project>
EOF
  quietly restore env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
    dotnet restore "$work/restore/webview2.csproj" --packages "$work/packages"
  package="$work/packages/microsoft.web.webview2/$sdk_version"
  nupkg="$package/microsoft.web.webview2.$sdk_version.nupkg"
  recorded=$(cat "$package/microsoft.web.webview2.$sdk_version.nupkg.sha512")
  actual=$(openssl dgst -sha512 -binary "$nupkg" | base64 -w0)
  if [ "$recorded" != "$sdk_sha512" ] || [ "$actual" != "$sdk_sha512" ]; then
    echo "The WebView2 SDK package does not have the pinned SHA-512:" >&2
    echo "  pinned   $sdk_sha512" >&2
    echo "  restored $recorded" >&2
    echo "  computed $actual" >&2
    exit 1
  fi
  mkdir -p "$work/webview2/x64"
  cp -r "$package/build/native/include" "$work/webview2/"
  cp "$package/build/native/x64/WebView2Loader.dll" "$work/webview2/x64/"
  cp "$package/LICENSE.txt" "$package/NOTICE.txt" "$work/webview2/"
  # wxWidgets' CMake looks for the package's own layout.
  mkdir -p "$work/webview2/build/native"
  ln -s ../../include "$work/webview2/build/native/include"
  ln -s ../../x64 "$work/webview2/build/native/x64"
  replace "$work/webview2" "$sdk_dir" "$sdk_stamp"
  echo "Restored the WebView2 SDK into $sdk_dir ($(elapsed))"
fi

# ---- wxWidgets -----------------------------------------------------------------------------
wx_dir="$prefix/wxwidgets"
# Each version looked up on a line of its own, so that a failed lookup stops the script here.
compiler_package=$(installed g++-mingw-w64-x86-64-posix)
mingw_package=$(installed mingw-w64-x86-64-dev)
zlib_package=$(installed libz-mingw-w64-dev)
wx_sources=$(offered wxwidgets3.2)
wx_stamp=$(
  echo "compiler $compiler_package / mingw-w64 $mingw_package"
  echo "zlib $zlib_package"
  echo "webview2 $sdk_version"
  echo "wxwidgets3.2 $wx_sources: ${wx_options[*]}"
)
if up_to_date "$wx_dir" "$wx_stamp"; then
  echo "wxWidgets in $wx_dir is up to date"
  exit 0
fi

echo "Building wxWidgets for Windows into $wx_dir with $jobs jobs (about 12 minutes on 2 cores)"
src="$work/src"
mkdir -p "$src"
fetch_source wxwidgets3.2

# Only the MinGW sysroot is searched (for zlib): nothing of the build machine's own.
cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
EOF
stage="$work/stage"
quietly wxwidgets cmake -G Ninja -S "$source_dir" -B "$work/build" --toolchain "$work/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$wx_dir" -DWEBVIEW2_PACKAGE_DIR="$sdk_dir" \
  "${wx_options[@]}"
quietly wxwidgets cmake --build "$work/build" -j "$jobs"
quietly wxwidgets env DESTDIR="$stage" cmake --install "$work/build"
# Nothing may name the temporary folder (as a rule nothing does: grep finding none is no failure).
{ grep -rlIZ -- "$stage" "$stage$wx_dir" || true; } | xargs -0 -r sed -i "s|$stage||g"
replace "$stage$wx_dir" "$wx_dir" "$wx_stamp"
echo "Built wxWidgets into $wx_dir ($(du -sh "$wx_dir" | cut -f1)) in $(elapsed)"
