#!/usr/bin/env bash
# The Windows .zip: made from the i686 build it holds exactly the product's files, all of them
# 32-bit, and its glyphwright.exe runs under Wine and writes a file that compiles and walks.
# Where Wine cannot run 32-bit programs, the same zip made from the x86_64 twin is run instead.
#   package_zip.sh WINE WINEPREFIX [I686_BUILD [X86_64_BUILD]]   (default: build/win32, build/win64)
# Stops the Wine server only when it made the prefix itself. Ends non-zero when a check failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=$1 prefix=$2
i686_build=${3:-$root/build/win32}
x86_64_build=${4:-$root/build/win64}
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
work=$(mktemp -d)
made_prefix=0
[ -d "$prefix" ] || made_prefix=1
failed=0

finish() {
  if [ "$made_prefix" -eq 1 ]; then WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null; fi
  rm -rf "$work"
}
trap finish EXIT

check() {  # description command...
  local description=$1
  shift
  if "$@"; then echo "PASS $description"; else echo "FAIL $description"; failed=1; fi
}

make_zip() {  # build folder -> the zip's path on stdout
  cmake -DWINDOWS_BUILD="$1" -DOUTPUT="$work/zips" -P "$root/cmake/make_windows_zip.cmake" \
    >"$work/zip.log" 2>&1 || { sed 's/^/  /' "$work/zip.log" >&2; return 1; }
  sed -n 's/^-- wrote //p' "$work/zip.log"
}

exact_files() {  # zip package-folder-name
  local expected
  expected=$(printf "$2/%s\n" Glyphwright.dll README-windows.txt glyphwright.exe launcher.exe)
  diff <(unzip -Z1 "$1" | grep -v '/$' | LC_ALL=C sort) <(echo "$expected" | LC_ALL=C sort)
}

pe_machine() {  # file -> the PE header's machine field, "014c" for i386
  local offset
  offset=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -tx2 -j $((offset + 4)) -N 2 "$1" | tr -d ' '
}

all_i386() {  # unpacked folder
  local file
  for file in "$1"/*.exe "$1"/*.dll; do
    [ "$(pe_machine "$file")" = 014c ] ||
      { echo "  $(basename "$file") is no i386 program"; return 1; }
  done
}

notepad_text() {  # file
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
    iconv -f UTF-8 -t UTF-16 "$1" >/dev/null &&
    [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1" | tr -d ' ')" ]
}

# Wine runs 32-bit programs only with its 32-bit side installed beside the 64-bit one.
wine_runs_32bit() {
  [ -e "$(dirname "$wine")/wine" ] || [ -d /usr/lib/i386-linux-gnu/wine ]
}

# export_walks FOLDER: the command's export compiles and the driver-like reader finds its glyphs.
export_walks() {
  local folder=$1 font out reader
  font=$(fc-match -f '%{file}' 'WenQuanYi Zen Hei')
  out=$work/out
  rm -rf "$out" && mkdir -p "$out"
  ln -s "$font" "$out/wqy-zenhei.ttc"
  (cd "$out" && LC_ALL=$locale WINEPREFIX=$prefix WINEDEBUG=-all timeout 300 "$wine" \
    "$folder/glyphwright.exe" --font wqy-zenhei.ttc --size 16 --text 温度设置 --ascii \
    --name Zip --quiet >"$work/export.log" 2>&1) ||
    { sed 's/^/  /' "$work/export.log"; return 1; }
  # The generated file includes "..\core\GUI.H": give the header that name and its usual place.
  mkdir -p "$work/lib/src" "$work/lib/core"
  cp "$root/tests/ccheck/target/GUI.H" "$work/lib/src/..\\core\\GUI.H"
  cp "$root/tests/ccheck/target/GUI.H" "$work/lib/core/GUI.H"
  cp "$out/Zip_16.c" "$work/lib/src/font.c" || return 1
  reader=$work/reader
  gcc -std=c99 -Wall -Wextra -pedantic -Werror -c "$work/lib/src/font.c" -o "$work/font.o" &&
    gcc -std=c99 -I"$work/lib/core" -DGW_FONT_DESCRIPTOR=GUI_FontHZ_Zip_16 \
      "$root/tests/ccheck/reader.c" "$work/font.o" -o "$reader" && "$reader" >"$work/walk.txt" ||
    return 1
  local codes expected
  codes=$(awk '$1 == "glyph" { print $2 }' "$work/walk.txt" | sort | tr '\n' ' ')
  expected=$({ printf '%04x\n' $(seq 32 127); printf '%s\n' cec2 b6c8 c9e8 d6c3; } |
    sort | tr '\n' ' ')
  [ "$codes" = "$expected" ] || { echo "  walked codes: $codes"; return 1; }
}

locale=C.UTF-8
locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' && locale=zh_CN.UTF-8

zip=$(make_zip "$i686_build") || { echo "FAIL the Windows zip of $i686_build"; exit 1; }
name=$(basename "$zip" .zip)
check "the zip holds exactly the product's files in $name/" exact_files "$zip" "$name"
unzip -q "$zip" -d "$work/i686"
check "  ... every program and library in it is 32-bit (i386)" all_i386 "$work/i686/$name"
check "  ... its README is docs/README-windows.txt" \
  cmp -s "$work/i686/$name/README-windows.txt" "$root/docs/README-windows.txt"
check "  ... which Notepad reads: UTF-8 with a byte-order mark, CR LF line ends" \
  notepad_text "$root/docs/README-windows.txt"

run_folder=$work/i686/$name
if ! wine_runs_32bit; then
  echo "NOTE this Wine cannot run 32-bit programs; the zip of the x86_64 twin runs instead"
  twin=$(make_zip "$x86_64_build") || { echo "FAIL the Windows zip of $x86_64_build"; exit 1; }
  check "the twin's zip holds the same files" exact_files "$twin" "$(basename "$twin" .zip)"
  unzip -q "$twin" -d "$work/twin"
  run_folder=$work/twin/$(basename "$twin" .zip)
fi
version=$(LC_ALL=$locale WINEPREFIX=$prefix WINEDEBUG=-all timeout 300 "$wine" \
  "$run_folder/glyphwright.exe" --version 2>&1 | tr -d '\r')
release=${name#glyphwright-}
check "glyphwright.exe --version names the release and the revision" \
  grep -Eq "^glyphwright ${release%-win*} \(.*source revision [^ )]+\)" <<<"$version"
check "glyphwright.exe exports a file that compiles and walks" export_walks "$run_folder"
exit "$failed"
