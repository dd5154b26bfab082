#!/usr/bin/env bash
# glyphwright_add_font() from the installed package: the calls it refuses while CMake configures,
# each with its reason, and one call from a subfolder whose relative paths, file name and output
# folder the build must honour.
#   add_font_checks.sh CMAKE BUILD_DIR SCRATCH_DIR
set -uo pipefail

cmake=$1 build=$2 scratch=$3
prefix=$scratch/prefix
failed=0

record() {  # description status
  if [ "$2" -eq 0 ]; then echo "PASS $1"; else echo "FAIL $1"; failed=1; fi
}

# project SOURCE_DIR BODY: a project without a compiler whose font lands in a custom target.
write_project() {
  mkdir -p "$1"
  printf '%s\n' "cmake_minimum_required(VERSION 3.20)" "project(checks LANGUAGES NONE)" \
    "find_package(Glyphwright 1.1 REQUIRED)" "add_custom_target(fonts ALL)" "$2" \
    >"$1/CMakeLists.txt"
}

# refused DESCRIPTION EXPECTED-MESSAGE BODY
refused() {
  local dir=$scratch/refused-$((++case_number))
  write_project "$dir/source" "$3"
  if "$cmake" -S "$dir/source" -B "$dir/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    >"$dir/log" 2>&1; then
    echo "  configured although it should not have"
    record "refused: $1" 1
  elif ! tr -s ' \n' '  ' <"$dir/log" | grep -qF -e "$2"; then
    sed 's/^/  /' "$dir/log"
    record "refused: $1" 1
  else
    record "refused: $1" 0
  fi
}

rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; exit 1; }

case_number=0
refused "a name the command would change" "NAME \"Menu-1\" must be letters, digits and '_' only" \
  'glyphwright_add_font(fonts NAME Menu-1)'
refused "no name" 'NAME "" must be letters' 'glyphwright_add_font(fonts FACE x)'
refused "a name too long with its size" \
  "Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu_16 is longer" \
  'glyphwright_add_font(fonts NAME Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu)'
refused "faces and files together" "give FACE or FONT, not both" \
  'glyphwright_add_font(fonts NAME Menu FACE 宋体 FONT a.ttf)'
refused "a size and a cell height" "give SIZE or CELL_HEIGHT, not both" \
  'glyphwright_add_font(fonts NAME Menu SIZE 16 CELL_HEIGHT 16)'
refused "a size the target cannot hold" "SIZE must be a whole number from 1 to 255" \
  'glyphwright_add_font(fonts NAME Menu SIZE 256)'
refused "a cell height of no pixels" "CELL_HEIGHT must be a whole number from 1 to 255" \
  'glyphwright_add_font(fonts NAME Menu CELL_HEIGHT 0)'
refused "an unknown charset" "CHARSET must be gb2312, gbk, big5, sjis, euc-kr or unicode" \
  'glyphwright_add_font(fonts NAME Menu CHARSET latin1)'
refused "a font type that is no C identifier" "FONT_TYPE must be a C identifier" \
  'glyphwright_add_font(fonts NAME Menu FONT_TYPE "2 TYPES")'
refused "an include header that would break the include line" \
  'INCLUDE_HEADER "gui".h" must name a header that can stand between the quotes' \
  'glyphwright_add_font(fonts NAME Menu INCLUDE_HEADER "gui\".h")'
refused "an empty include header" 'INCLUDE_HEADER "" must name a header' \
  'glyphwright_add_font(fonts NAME Menu INCLUDE_HEADER "")'
refused "an option that moves the output" "--output-dir in OPTIONS would change the file" \
  'glyphwright_add_font(fonts NAME Menu OPTIONS --ascii --output-dir=elsewhere)'
refused "an option that renames the output" "--name in OPTIONS would change the file" \
  'glyphwright_add_font(fonts NAME Menu OPTIONS --name Other)'
refused "an unknown keyword" "unexpected arguments SIZES;12" \
  'glyphwright_add_font(fonts NAME Menu SIZES 12)'
refused "a font file that is not there" "there is no font file" \
  'glyphwright_add_font(fonts NAME Menu FONT fonts/none.ttf:1)'
refused "no such target" "nothing is not a target" 'glyphwright_add_font(nothing NAME Menu)'
next_source=$scratch/refused-$((case_number + 1))/source
mkdir -p "$next_source/sub"
echo 'glyphwright_add_font(fonts NAME Menu)' >"$next_source/sub/CMakeLists.txt"
refused "a target of another folder" "call it in the folder that defines fonts" \
  'add_subdirectory(sub)'
refused "a newer major version than installed" "Could not find a configuration file" \
  'find_package(Glyphwright 2.0 REQUIRED)'

# A firmware built for a 32-bit processor runs the same command on the build machine.
cross=$scratch/cross
write_project "$cross/source" 'message(STATUS "found ${Glyphwright_VERSION}")'
"$cmake" -S "$cross/source" -B "$cross/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_SIZEOF_VOID_P=4 >"$cross/log" 2>&1
status=$?
[ "$status" -eq 0 ] || sed 's/^/  /' "$cross/log"
record "a 32-bit firmware build finds the package" "$status"

# A subfolder's call: FONT, TEXT_FROM read from the subfolder, the file in its binary folder.
project=$scratch/accepted
write_project "$project/source" 'add_subdirectory(app)'
mkdir -p "$project/source/app" "$project/source/fonts"
ln -s "$(fc-match -f '%{file}' 'AR PL UMing CN')" "$project/source/fonts/song face.ttc"
printf 'const char *title = "温控";\n' >"$project/source/app/title.c"
cat >"$project/source/app/CMakeLists.txt" <<'EOF'
add_custom_target(app_fonts ALL)
glyphwright_add_font(app_fonts NAME Song_Face CELL_HEIGHT 12 FONT "../fonts/song face.ttc:0"
                     TEXT_FROM title.c TEXT "啊" ASCII OPTIONS --hinting none)
EOF
"$cmake" -S "$project/source" -B "$project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$project/log" 2>&1 && "$cmake" --build "$project/build" >>"$project/log" 2>&1
status=$?
[ "$status" -eq 0 ] || sed 's/^/  /' "$project/log"
record "a subfolder's call configures and builds" "$status"
output=$project/build/app/Song_Face_12.c
codes_ok=1
for code in b0a1 cec2 bfd8 0041; do
  grep -q "acFontHZSong_Face_12_${code}\\[" "$output" 2>/dev/null ||
    { echo "  no code $code"; codes_ok=0; }
done
grep -q "GUI_FontHZ_Song_Face_12 = " "$output" 2>/dev/null || codes_ok=0
[ "$codes_ok" -eq 1 ]
record "  ... writes Song_Face_12.c in the subfolder's binary folder with the texts' codes" $?
grep -qF 'source/fonts/song\ face.ttc' "$output.d" 2>/dev/null &&
  grep -qF 'source/app/title.c' "$output.d"
record "  ... from the font and source given relative to the subfolder" $?

# STRICT fails the build while a character is left out, REPORT names it with its place, and the
# build passes once the text is fixed.
strict=$scratch/strict
write_project "$strict/source" \
  'glyphwright_add_font(fonts NAME Strict FONT song.ttc TEXT_FROM texts.c STRICT REPORT left_out.txt)'
ln -s "$(fc-match -f '%{file}' 'AR PL UMing CN')" "$strict/source/song.ttc"
printf 'const char *title = "温控镕";\n' >"$strict/source/texts.c"
"$cmake" -S "$strict/source" -B "$strict/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$strict/log" 2>&1 || sed 's/^/  /' "$strict/log"
if "$cmake" --build "$strict/build" >"$strict/build.log" 2>&1; then
  echo "  built although a character is left out"
  status=1
else
  grep -qF -e "--strict: 1 character(s)" "$strict/build.log" && [ ! -e "$strict/build/Strict_16.c" ]
  status=$?
  [ "$status" -eq 0 ] || sed 's/^/  /' "$strict/build.log"
fi
record "STRICT fails the build while a character is left out, writing no font" "$status"
grep -qxF "U+9555 \"镕\" outside GB2312 (--charset gbk holds it)" "$strict/build/left_out.txt" &&
  grep -qxF "  $strict/source/texts.c:1:24" "$strict/build/left_out.txt"
record "  ... and REPORT names it with its place, in the binary folder" $?
sleep 1
printf 'const char *title = "温控";\n' >"$strict/source/texts.c"
"$cmake" --build "$strict/build" >"$strict/build2.log" 2>&1 && [ -e "$strict/build/Strict_16.c" ] &&
  ! grep -q '^U+' "$strict/build/left_out.txt"
status=$?
[ "$status" -eq 0 ] || sed 's/^/  /' "$strict/build2.log"
record "  ... and builds once the text is fixed" "$status"

# A file of hand edits in front (what glyphwright studio saves, FONT EDITS.c first): its glyphs win,
# and the build exports again when it changes, as it is one of the export's inputs.
edits=$scratch/edits
write_project "$edits/source" \
  'glyphwright_add_font(fonts NAME Menu FONT Menu_16_edits.c SIZE 16 TEXT_FROM texts.c OPTIONS --font song.ttc)'
ln -s "$(fc-match -f '%{file}' 'AR PL UMing CN')" "$edits/source/song.ttc"
printf 'const char *title = "温控";\n' >"$edits/source/texts.c"
(cd "$edits/source" && "$prefix/bin/glyphwright" --font song.ttc --text 温 --name Menu_16_edits \
  --size 16 --quiet && mv Menu_16_edits_16.c Menu_16_edits.c)
row() {  # file: the first row of 温's glyph
  grep -a -A1 "_cec2\[" "$1" | tail -n 1
}
sed -i '/_cec2\[/{n;s/.*/XXXXXXXX,XXXXXXXX,/}' "$edits/source/Menu_16_edits.c"
"$cmake" -S "$edits/source" -B "$edits/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$edits/log" 2>&1 && "$cmake" --build "$edits/build" >>"$edits/log" 2>&1
status=$?
[ "$status" -eq 0 ] || sed 's/^/  /' "$edits/log"
[ "$status" -eq 0 ] && [ "$(row "$edits/build/Menu_16.c")" = "XXXXXXXX,XXXXXXXX," ] &&
  grep -q "_bfd8\[" "$edits/build/Menu_16.c" && grep -qF 'source/Menu_16_edits.c' "$edits/build/Menu_16.c.d"
record "FONT EDITS.c first: its glyph wins, the rest is drawn by the font, the depfile names it" $?
sleep 1
sed -i '/_cec2\[/{n;s/.*/X_______,_______X,/}' "$edits/source/Menu_16_edits.c"
"$cmake" --build "$edits/build" >"$edits/build2.log" 2>&1 &&
  [ "$(row "$edits/build/Menu_16.c")" = "X_______,_______X," ]
record "  ... and a change of the edits file exports again" $?

exit "$failed"
