#!/usr/bin/env bash
# Builds the Windows product (i686) and its x86_64 twin, then tests the real dialogs, the written
# files, the launcher and the command line (glyphwright.exe, against the Linux command) under
# wine64 on a private Xvfb display, in Chinese and in English.
# Stops exactly what it started. Screenshots land in build/wine-artifacts/.
# Last line: "N passed, N failed"; the exit status is non-zero when anything failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build
artifacts=$build/wine-artifacts
prefix=$build/wine-prefix
gui_prefix=$build/wine-gui-check-prefix
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
jobs=2

passed=0
failed=0
xvfb_pid=""
server_started=0
gui_server_started=0

record() {  # name status
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1"
  fi
}

finish() {
  if [ "$server_started" -eq 1 ]; then WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null; fi
  if [ "$gui_server_started" -eq 1 ]; then WINEPREFIX=$gui_prefix "$wineserver" -k 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap finish EXIT

summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# ---- Builds ----------------------------------------------------------------------------------
build_tree() {  # name source binary-dir [cmake args...]
  local name=$1 source=$2 dir=$3
  shift 3
  local log=$build/wine-build-$name.log
  if cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" >>"$log" 2>&1; then
    record "build $name" 0
  else
    tail -n 30 "$log"
    record "build $name" 1
    summary
  fi
}

mkdir -p "$build"
build_tree win32 "$root" "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
build_tree win64 "$root" "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
build_tree wine-drivers "$root/tests/wine" "$build/win64/wine-tests" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
build_tree wine-checks "$root/tests/wine" "$build/wine-native"
# The command line draws the same font file with FreeType; its files are the reference. The test
# command hands over the one it has just built.
if [ -n "${GW_LINUX_COMMAND:-}" ] && [ -x "$GW_LINUX_COMMAND" ]; then
  cli=$GW_LINUX_COMMAND
else
  build_tree cli "$root" "$build/wine-cli" -DGW_BUILD_TESTS=OFF
  cli=$build/wine-cli/bin/glyphwright
fi

# ---- The built i686 files --------------------------------------------------------------------
"$build/wine-native/pe_check" "$build/win32/Glyphwright.dll" "$build/win32/launcher.exe" \
  "$build/win32/glyphwright.exe"
record "i686 export table, dialog resources, imports; glyphwright.exe a console program" $?

# ---- Display and Wine ------------------------------------------------------------------------
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A virtual desktop spares the wait Wine makes on each closed window without a window manager;
# the replacements let the font dialog offer 宋体 as the font the tests choose, and 微软雅黑 as a
# Chinese face that the name table does not know.
settings_stamp=$prefix/glyphwright-settings-2
if [ ! -f "$settings_stamp" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1
  reg_file=$prefix/glyphwright.reg
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1024x768"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="WenQuanYi Zen Hei"' '"SimSun"="WenQuanYi Zen Hei"' \
    '"微软雅黑"="WenQuanYi Zen Hei"' |
    iconv -f UTF-8 -t UTF-16 >"$reg_file"
  "$wine" regedit /S "$("$wine" winepath -w "$reg_file" 2>/dev/null)" >/dev/null 2>&1
  "$wineserver" -w
  touch "$settings_stamp"
fi
# One server for the rest of the run keeps every later Wine start quick; finish() stops it.
"$wineserver" -p >/dev/null 2>&1
server_started=1

# ---- Dialog scenarios, in Chinese and in English ---------------------------------------------
drivers=$build/win64/wine-tests
cp "$build/win64/Glyphwright.dll" "$drivers/"
rm -rf "$artifacts"
mkdir -p "$artifacts"

scenarios=(first_use export_all custom_exports custom_modal open_failure large_font chinese_face too_large
  long_text)
for locale in zh_CN.UTF-8 en_US.UTF-8; do
  case $locale in zh_CN.*) code_page=936 ;; *) code_page=1252 ;; esac
  for scenario in "${scenarios[@]}"; do
    dir=$artifacts/$locale/$scenario
    mkdir -p "$dir"
    (cd "$dir" && LC_ALL=$locale LANG=$locale GW_EXPECTED_ACP=$code_page \
      timeout 600 "$wine" "$drivers/dialog_driver.exe" "$scenario" . >driver.log 2>&1)
    status=$?
    grep -v '^\s*$' "$dir/driver.log" | sed 's/^/  /'
    # A driver that ends without a word (a crash, Wine failing to start it) still says how.
    ((status == 0)) || echo "  the driver ended with status $status"
    record "dialogs $scenario ($locale)" $status
  done
done

# ---- The written files -----------------------------------------------------------------------
zh=$artifacts/zh_CN.UTF-8
en=$artifacts/en_US.UTF-8
"$build/wine-native/output_check" \
  "$zh/export_all/SimSun_16.c" SimSun_16 7710 \
  "$zh/custom_exports/kept/hint_Demo_Font_16.c" Demo_Font_16 10 \
  "$zh/custom_exports/kept/lines_Demo_Font_16.c" Demo_Font_16 99 \
  "$zh/custom_exports/kept/ascii_Demo_Font_16.c" Demo_Font_16 96 \
  "$zh/large_font/Big_96.c" Big_96 2
record "the written files compile and their range chains walk" $?

same=0
for file in export_all/SimSun_16.c custom_exports/kept/hint_Demo_Font_16.c \
  custom_exports/kept/lines_Demo_Font_16.c custom_exports/kept/ascii_Demo_Font_16.c; do
  if ! cmp -s "$zh/$file" "$en/$file"; then
    echo "  FAIL: $file differs between the Chinese and the English run"
    same=1
  fi
done
record "the same files under the Chinese and the English code page" $same

# Wine draws 宋体 with WenQuanYi Zen Hei; the command line draws that file with FreeType's
# monochrome rasteriser and, with --hinting font, the font's own hinting as GDI uses it.
# Unsmoothed GDI glyphs match it pixel for pixel, so the files are equal.
font_file=$(fc-match -f '%{file}' 'WenQuanYi Zen Hei')
reference=$artifacts/command-line
mkdir -p "$reference"
best_ms=""
for _ in 1 2 3; do
  start=$(date +%s%N)
  "$cli" --font "$font_file" --size 16 --hinting font --name SimSun --quiet \
    --output-dir "$reference" 2>/dev/null
  took_ms=$((($(date +%s%N) - start) / 1000000))
  if [ -z "$best_ms" ] || [ "$took_ms" -lt "$best_ms" ]; then best_ms=$took_ms; fi
done
printf '    figure: full 16 px export by the native command line took %d.%02d s\n' \
  $((best_ms / 1000)) $((best_ms % 1000 / 10))
"$cli" --font "$font_file" --size 16 --hinting font --name "Demo Font" \
  --text "请输入自定义的字符!" --quiet --output-dir "$reference" 2>/dev/null
"$cli" --font "$font_file" --size 96 --hinting font --name Big --text "啊W" --quiet \
  --output-dir "$reference" 2>/dev/null
equal=0
for pair in "export_all/SimSun_16.c SimSun_16.c" "custom_exports/kept/hint_Demo_Font_16.c Demo_Font_16.c" \
  "large_font/Big_96.c Big_96.c"; do
  set -- $pair
  if ! cmp -s "$zh/$1" "$reference/$2"; then
    echo "  FAIL: $1 differs from the command line's $2 for $font_file"
    equal=1
  fi
done
record "the library's files equal the command line's for the same font file" $equal

# The engine and the GDI surface alone, first export and repeated ones (figures only).
(cd "$reference" && LC_ALL=zh_CN.UTF-8 "$wine" "$drivers/export_bench.exe" "WenQuanYi Zen Hei" -16 \
  2>/dev/null)

# A surface that cannot measure must refuse the run with its own message and write nothing.
(cd "$reference" && LC_ALL=zh_CN.UTF-8 timeout 120 "$wine" "$drivers/measure_failure.exe" \
  measure-failure >measure_failure.log 2>&1)
status=$?
sed 's/^/  /' "$reference/measure_failure.log"
record "a surface that cannot measure: the measuring message, nothing written" $status

# ---- glyphwright.exe against the Linux command ----------------------------------------------
source "$root/tests/wine/command_line.sh"

# ---- glyphwright.exe studio: the page and its API under this Wine session -----------------------
# The same server checks as on Linux (token, Host, Origin, paths, bodies, stale saves, the export
# equal to glyphwright.exe's command line), against glyphwright.exe studio --no-browser; the test
# stops the process it started.
studio_log=$artifacts/studio-server.log
timeout 900 /usr/bin/python3 "$root/tests/cli/studio/server_test.py" \
  --glyphwright "$build/win64/glyphwright.exe" --wine "$wine" >"$studio_log" 2>&1
status=$?
grep -E '^FAIL|passed' "$studio_log" | sed 's/^/  /'
record "glyphwright.exe studio --no-browser serves the page, and the API checks pass" $status

# ---- Replacing the output file ---------------------------------------------------------------
replace_folder=$artifacts/replace
rm -rf "$replace_folder"
mkdir -p "$replace_folder"
ln -sf "$font_file" "$replace_folder/font.ttc"
cp "$build/win64/glyphwright.exe" "$replace_folder/"
(cd "$replace_folder" && LC_ALL=zh_CN.UTF-8 timeout 300 "$wine" "$drivers/replace_check.exe" \
  files glyphwright.exe font.ttc >replace.log 2>&1)
status=$?
sed 's/^/  /' "$replace_folder/replace.log"
record "replacing the output on Windows: attributes kept, a held file refused first" $status

# ---- The Windows .zip ------------------------------------------------------------------------
bash "$root/tests/wine/package_zip.sh" "$wine" "$prefix" "$build/win32" "$build/win64" |
  sed 's/^/  /'
record "the Windows zip: its files, its glyphwright.exe under Wine" "${PIPESTATUS[0]}"

# ---- The stand-in faces of scripts/gui.sh ----------------------------------------------------
# gui.sh's prefix draws 宋体 with AR PL UMing CN, the face the command line stands in for it; its
# Han characters must come out as the command line draws that file. A prefix of the test's own,
# set up once by gui.sh itself, keeps a running gui.sh session out of reach.
gui_status=0
uming=$(fc-match -f '%{file}:%{index}' 'AR PL UMing CN:lang=zh-cn')
case $uming in
  */uming.ttc:*) ;;
  *)
    echo "  FAIL: AR PL UMing CN is not installed (fonts-arphic-uming); fontconfig gives $uming"
    gui_status=1
    ;;
esac
if [ "$gui_status" -eq 0 ]; then
  faces=$artifacts/gui-faces
  mkdir -p "$faces/wine" "$faces/command-line"
  # The prefix is set up again whenever gui.sh has changed since it was.
  if ! cmp -s "$root/scripts/gui.sh" "$gui_prefix/prepared-by-gui.sh"; then rm -rf "$gui_prefix"; fi
  gui_server_started=1
  if GW_WINEPREFIX=$gui_prefix bash "$root/scripts/gui.sh" --prepare >"$faces/prepare.log" 2>&1; then
    cp "$root/scripts/gui.sh" "$gui_prefix/prepared-by-gui.sh"
  else
    sed 's/^/  /' "$faces/prepare.log"
    gui_status=1
  fi
  (cd "$faces/wine" && WINEPREFIX=$gui_prefix LC_ALL=zh_CN.UTF-8 timeout 120 "$wine" \
    "$drivers/face_export.exe" 宋体 -16 Ming "啊宋体永鼻龟" >face_export.log 2>&1) || gui_status=1
  "$cli" --font "$uming" --size 16 --hinting font --name Ming --text "啊宋体永鼻龟" --quiet \
    --output-dir "$faces/command-line" 2>/dev/null
  if ! cmp -s "$faces/wine/Ming_16.c" "$faces/command-line/Ming_16.c"; then
    echo "  FAIL: 宋体 in gui.sh's prefix does not draw as $uming does"
    sed 's/^/  /' "$faces/wine/face_export.log"
    gui_status=1
  fi
  WINEPREFIX=$gui_prefix "$wineserver" -k 2>/dev/null
  gui_server_started=0
fi
record "gui.sh's prefix draws 宋体 with AR PL UMing CN, as the command line draws it" $gui_status

# ---- The launcher ----------------------------------------------------------------------------
probe=$drivers/launcher_probe.exe
launcher_case() {  # name library-or-empty probe-arguments...
  local name=$1 library=$2
  shift 2
  local dir=$artifacts/launcher/$name
  mkdir -p "$dir"
  cp "$build/win64/launcher.exe" "$dir/"
  [ -n "$library" ] && cp "$library" "$dir/Glyphwright.dll"
  (cd "$dir" && LC_ALL=zh_CN.UTF-8 WINEDEBUG=warn+debugstr timeout 120 "$wine" ./launcher.exe \
    ignored --arguments >launcher.log 2>&1) &
  local launcher=$!
  (cd "$dir" && LC_ALL=zh_CN.UTF-8 timeout 120 "$wine" "$probe" "$@" >probe.log 2>&1)
  local probe_status=$?
  wait "$launcher"
  local exit_code=$?
  sed 's/^/  /' "$dir/probe.log"
  [ "$exit_code" -eq 0 ] || echo "  FAIL: the launcher ended with exit code $exit_code"
  [ "$probe_status" -eq 0 ] && [ "$exit_code" -eq 0 ]
}

launcher_case with_library "$build/win64/Glyphwright.dll" dialog main_dialog.bmp
record "launcher with the library: the dialog shows, closing it ends with 0" $?

launcher_case without_library "" message "加载DLL失败!" "Glyphwright.dll" load_failed.bmp
status=$?
if ! grep -q 'OutputDebugStringA "Glyphwright.dll"' "$artifacts/launcher/without_library/launcher.log"; then
  echo "  FAIL: the library's file name did not reach the debugger output"
  status=1
fi
record "launcher without the library: the load-failure message" $status

launcher_case without_export "$drivers/stub/Glyphwright.dll" message "test" "Can not find Process!" \
  no_export.bmp
record "launcher with a library lacking the export: \"Can not find Process!\"" $?

# ---- Screenshots -----------------------------------------------------------------------------
if command -v convert >/dev/null; then
  find "$artifacts" -name '*.bmp' | while read -r bmp; do
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
fi
echo "screenshots: $artifacts"

summary
