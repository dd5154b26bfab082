#!/usr/bin/env bash
# Builds the Windows product and runs it under Wine on your display. The exported .c files land in
# the folder you start this from. Needs MinGW-w64 and Wine (scripts/setup.sh installs both).
# On a 64-bit-only Wine the x86_64 build runs; the i686 build (build/win32) is the one to copy to
# Windows.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/win64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "gui.sh: no display; start it from a desktop session (or set DISPLAY)" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
cmake --build "$build" -j 2 >/dev/null

# A prefix of its own, so your ~/.wine stays as it is; 宋体 is offered as WenQuanYi Zen Hei.
export WINEPREFIX=${GW_WINEPREFIX:-$root/build/wine-gui-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
stamp=$WINEPREFIX/glyphwright-settings-1
if [ ! -f "$stamp" ]; then
  echo "gui.sh: preparing the Wine prefix $WINEPREFIX (once, takes a few seconds)"
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
  reg_file=$WINEPREFIX/glyphwright.reg
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="WenQuanYi Zen Hei"' '"SimSun"="WenQuanYi Zen Hei"' |
    iconv -f UTF-8 -t UTF-16 >"$reg_file"
  "$wine" regedit /S "$("$wine" winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1
  touch "$stamp"
fi

exec "$wine" "$build/launcher.exe"
