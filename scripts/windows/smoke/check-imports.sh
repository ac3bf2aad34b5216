#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows itself does not ship (a MinGW runtime
# such as libstdc++-6.dll or libwinpthread-1.dll, or a library such as zlib1.dll): the programs
# are linked statically and must run from a bare folder.
#   check-imports.sh PROGRAM.exe...
set -euo pipefail
windows='kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|ws2_32|mswsock|crypt32|bcrypt|msvcrt'
status=0
for exe in "$@"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  foreign=$(grep -Ev "^($windows|api-ms-win-.*)\.dll\$" <<<"$dlls" || true)
  echo "$(basename "$exe"): $(echo $dlls)"
  if [ -n "$foreign" ]; then
    echo "  not part of Windows: $(echo $foreign)" >&2
    status=1
  fi
done
exit $status
