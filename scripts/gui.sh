#!/usr/bin/env bash
# Builds the Windows product and runs it under Wine on your display. The exported .c files land in
# the folder you start this from. Needs MinGW-w64 and Wine (scripts/setup.sh --tests installs both).
# On a 64-bit-only Wine the x86_64 build runs; the i686 build (build/win32) is the one to copy to
# Windows. With --prepare it only sets up the Wine prefix (GW_WINEPREFIX, if set) and builds nothing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/win64
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
prepare_only=0
[ "${1:-}" = "--prepare" ] && prepare_only=1

if [ "$prepare_only" -eq 0 ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "gui.sh: no display; start it from a desktop session (or set DISPLAY)" >&2
    exit 1
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
  cmake --build "$build" -j 2 >/dev/null
fi

# Chinese faces that Windows has and Debian lacks are drawn with the closest installed free face of
# the same style, the faces the command line falls back to.
song_faces=(宋体 SimSun 新宋体 NSimSun 华文宋体 STSong 华文中宋 STZhongSong 仿宋 FangSong
  仿宋_GB2312 FangSong_GB2312 华文仿宋 STFangSong)
hei_faces=(黑体 SimHei 微软雅黑 "Microsoft YaHei" 华文细黑 STXihei 华文黑体 STHeiti 幼圆 YouYuan
  等线 DengXian 方正姚体 FZYaoTi 华文彩云 STCaiyun)
kai_faces=(楷体 KaiTi 楷体_GB2312 KaiTi_GB2312 华文楷体 STKaiti 华文行楷 STXingkai 华文新魏 STXinwei
  隶书 LiSu 方正舒体 FZShuTi)
song_face="AR PL UMing CN"
kai_face="AR PL UKai CN"

# The face itself when fontconfig has it, else WenQuanYi Zen Hei, which every Chinese face can fall
# back to.
installed_or_fallback() {  # face package
  if fc-list -q "$1"; then
    echo "$1"
  else
    echo "gui.sh: $1 is not installed (Debian package $2); WenQuanYi Zen Hei stands in" >&2
    echo "WenQuanYi Zen Hei"
  fi
}

replacement_lines() {  # replacement faces...
  local replacement=$1 face
  shift
  for face in "$@"; do printf '"%s"="%s"\n' "$face" "$replacement"; done
}

# A prefix of its own, so your ~/.wine stays as it is.
export WINEPREFIX=${GW_WINEPREFIX:-$root/build/wine-gui-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
stamp=$WINEPREFIX/glyphwright-settings-2
if [ ! -f "$stamp" ]; then
  echo "gui.sh: preparing the Wine prefix $WINEPREFIX (once, takes a few seconds)"
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1
  song=$(installed_or_fallback "$song_face" fonts-arphic-uming)
  kai=$(installed_or_fallback "$kai_face" fonts-arphic-ukai)
  reg_file=$WINEPREFIX/glyphwright.reg
  {
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
    replacement_lines "$song" "${song_faces[@]}"
    replacement_lines "WenQuanYi Zen Hei" "${hei_faces[@]}"
    replacement_lines "$kai" "${kai_faces[@]}"
  } | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 >"$reg_file"
  "$wine" regedit /S "$("$wine" winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1
  # The registry reaches its files when the server ends; only then is the prefix ready.
  "$wineserver" -w
  # A prefix that had to make do without a face is set up again once the face is installed.
  if [ "$song" = "$song_face" ] && [ "$kai" = "$kai_face" ]; then touch "$stamp"; fi
fi

[ "$prepare_only" -eq 1 ] || exec "$wine" "$build/launcher.exe"
