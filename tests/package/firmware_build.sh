#!/usr/bin/env bash
# Builds examples/firmware the way a user does, against this build installed into a scratch
# prefix: the font holds exactly the texts of the sources, follows their edits, and a build with
# nothing edited does nothing.
#   firmware_build.sh CMAKE BUILD_DIR EXAMPLE_DIR SCRATCH_DIR "Ninja"|"Unix Makefiles"
set -uo pipefail

cmake=$1 build=$2 example=$3 scratch=$4 generator=$5
prefix=$scratch/prefix
source_dir=$scratch/firmware
binary_dir=$scratch/build
font=$binary_dir/Menu_16.c
failed=0

check() {  # description command...
  local description=$1
  shift
  if "$@"; then
    echo "PASS $description"
  else
    echo "FAIL $description"
    failed=1
  fi
}

gbk_hex() {  # UTF-8 text -> its GBK bytes as "ce c2 ..."
  printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}

# The two-byte codes of UTF-8 texts, one "ccdd" a line, sorted and unique.
gbk_codes() {
  local text
  for text in "$@"; do gbk_hex "$text"; echo; done |
    awk '{ for (i = 1; i <= NF; ++i) if ($i >= "80") { print $i $(i + 1); ++i } }' | sort -u
}

font_codes() {  # the two-byte codes the exported file holds
  grep -o 'acFontHZMenu_16_[0-9a-f]\{4\}\[' "$font" | sed 's/.*_\(....\)\[/\1/' |
    awk '$1 >= "8000"' | sort -u
}

build() {  # log-file
  "$cmake" --build "$binary_dir" -j 2 >"$1" 2>&1 || { cat "$1"; return 1; }
}

exports() { build "$1" && grep -q "Exporting font" "$1"; }

shows_texts() {  # UTF-8 texts the program must show, each under its own heading
  local text
  "$binary_dir/firmware" >"$scratch/shown.txt" 2>&1 || { cat "$scratch/shown.txt"; return 1; }
  for text in "$@"; do
    grep -q "^[a-z]*\[[0-9]*\]: $(gbk_hex "$text")\$" "$scratch/shown.txt" ||
      { echo "  not shown: $text ($(gbk_hex "$text"))"; return 1; }
  done
  tail -n1 "$scratch/shown.txt" | grep -qx "every text drawn"
}

same_codes() {  # expected-codes-file
  diff <(font_codes) "$1" >"$scratch/codes.diff" ||
    { sed 's/^/  /' "$scratch/codes.diff"; return 1; }
}

mtime() { stat -c %Y.%y "$1"; }

# Ninja must have nothing to do; Make's build must neither export nor compile.
nothing_to_do() {
  local explain=$scratch/explain.txt noop=$scratch/noop.log
  if [ "$generator" = Ninja ]; then
    "$cmake" --build "$binary_dir" -- -n -d explain >"$explain" 2>&1 &&
      ! grep -q "explain" "$explain" && grep -q "no work to do" "$explain" ||
      { cat "$explain"; return 1; }
  fi
  build "$noop" && ! grep -Eq "Exporting font|Building C object|Linking" "$noop" ||
    { cat "$noop"; return 1; }
}

rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; exit 1; }
cp -R "$example" "$source_dir"
"$cmake" -S "$source_dir" -B "$binary_dir" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_C_FLAGS=-Werror >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
check "the firmware finds the installed package" \
  grep -qx "Glyphwright_DIR:PATH=$prefix/lib/cmake/Glyphwright" "$binary_dir/CMakeCache.txt"

menu=(温度设置 时间设置 报警记录 确定 取消 返回)
status=(恒温箱控制器 加热中 待机 "温度 25℃" 门已打开!)
check "first build" build "$scratch/build1.log"
check "every text drawn, none missing" shows_texts "${menu[@]}" "${status[@]}"
gbk_codes "${menu[@]}" "${status[@]}" >"$scratch/expected.txt"
check "the font holds the texts' characters and none of the comments'" \
  same_codes "$scratch/expected.txt"

# A file touched without a new text reruns the export. Under Ninja the unchanged font keeps its
# time stamp and is not recompiled; Make has no such check, so there the font counts as made.
before=$(mtime "$font")
sleep 1
touch "$source_dir/src/status.c"
check "a touched source reruns the export" exports "$scratch/touch.log"
if [ "$generator" = Ninja ]; then
  check "  ... which keeps the font and its time stamp, so it is not recompiled" \
    bash -c '[ "$1" = "$2" ] && ! grep -q "Menu_16.c.o" "$3"' _ "$before" "$(mtime "$font")" \
    "$scratch/touch.log"
fi
check "  ... and the build after it does nothing" nothing_to_do

# One string of the GBK file gets new characters.
sleep 1
old=$(printf '返回' | iconv -f UTF-8 -t GBK)
new=$(printf '退出' | iconv -f UTF-8 -t GBK)
LC_ALL=C sed -i "s/$old/$new/" "$source_dir/src/menu_gbk.c"
menu[5]=退出
check "build after editing a GBK string" build "$scratch/build2.log"
gbk_codes "${menu[@]}" "${status[@]}" >"$scratch/expected.txt"
check "the font was exported again with the new characters" same_codes "$scratch/expected.txt"
check "the program shows the new string" shows_texts 退出

# A new file in the walked folder is read too.
sleep 1
printf '/* Not compiled yet. */\n#define TXT_ALARM "超温报警"\n' >"$source_dir/src/alarm.h"
check "build after adding a file to the walked folder" build "$scratch/build3.log"
gbk_codes "${menu[@]}" "${status[@]}" 超温报警 >"$scratch/expected.txt"
check "the font holds the new file's characters" same_codes "$scratch/expected.txt"

before=$(mtime "$font")
check "a build with nothing edited exports and compiles nothing" nothing_to_do
check "  ... and leaves the font's time stamp" [ "$before" = "$(mtime "$font")" ]

exit "$failed"
