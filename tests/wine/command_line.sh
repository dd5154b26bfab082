# glyphwright.exe under run.sh's Wine session, next to the Linux command built from the same
# sources: the same files for the same font file (pixel-fit's near them), the same exit statuses
# and messages, UTF-8 when redirected and UTF-16 on a console, the same GBK conversions, and the
# faces GDI has.
# Sourced by run.sh, whose record, $wine, $cli, $build, $artifacts and $drivers it uses.

command_exe=$build/win64/glyphwright.exe
command_work=$artifacts/command-line-windows
zen_hei=$(fc-match -f '%{file}' 'WenQuanYi Zen Hei')
dejavu_mono=$(fc-match -f '%{file}' 'DejaVu Sans Mono')
dejavu_sans=$(fc-match -f '%{file}' 'DejaVu Sans')
uming_file=$(fc-match -f '%{file}' 'AR PL UMing CN')
ukai_file=$(fc-match -f '%{file}' 'AR PL UKai CN')
# The summary's first words, and a character GB2312 lacks, which the warning names in Chinese.
summary_start='glyphwright: wrote '
left_out='镕'
command_start=$(date +%s)
rm -rf "$command_work"
mkdir -p "$command_work"

# The folder of one side of a case, holding the fonts and inputs by the same relative names
# on both sides, so that messages naming them can be compared as they are.
case_folder() {  # path
  mkdir -p "$1"
  ln -sf "$zen_hei" "$1/wqy-zenhei.ttc"
  ln -sf "$dejavu_mono" "$1/DejaVuSansMono.ttf"
  ln -sf "$dejavu_sans" "$1/DejaVuSans.ttf"
  ln -sf "$uming_file" "$1/uming.ttc"
  ln -sf "$ukai_file" "$1/ukai.ttc"
  printf 'ab\xff' >"$1/broken.txt"
  printf 'STARTFONT 2.1\nFONT -misc-tiny\n' >"$1/tiny.bdf"
  printf '\1fcp\10\0\0\0' >"$1/tiny.pcf"
}

# Runs one side in its folder; out, err and status land beside the files it writes.
run_windows() {  # folder arguments...
  local folder=$1
  shift
  (cd "$folder" && LC_ALL="${command_locale:-zh_CN.UTF-8}" timeout 300 \
    "$wine" "$command_exe" "$@" >out 2>err
  echo $? >status)
}
run_linux() {  # folder arguments...
  local folder=$1
  shift
  (cd "$folder" && timeout 300 "$cli" "$@" >out 2>err
  echo $? >status)
}

# Both sides of a case, in $command_work/<name>/{windows,linux}.
run_both() {  # name arguments...
  local name=$1
  shift
  case_folder "$command_work/$name/windows"
  case_folder "$command_work/$name/linux"
  run_windows "$command_work/$name/windows" "$@"
  run_linux "$command_work/$name/linux" "$@"
}

show_side() {  # folder
  echo "    status $(cat "$1/status")"
  sed 's/^/    err: /' "$1/err" | head -n 8
}

# ---- --version: the Linux line with GDI for FreeType -------------------------------------------
windows_version=$(cd "$command_work" && "$wine" "$command_exe" --version 2>&1)
linux_version=$("$cli" --version)
expected_version=$(printf '%s' "$linux_version" | sed 's/(FreeType [0-9.]*,/(Windows GDI,/')
status=0
if [ "$windows_version" != "$expected_version" ] || [ "$windows_version" = "$linux_version" ]; then
  echo "  FAIL: glyphwright.exe --version says \"$windows_version\", expected \"$expected_version\""
  status=1
fi
record "glyphwright.exe --version: the release, Windows GDI and the source revision" $status

# ---- --help: the Windows command's own text, within an 80-column console ------------------------
windows_help=$(cd "$command_work" && "$wine" "$command_exe" --help 2>&1)
status=$?
# wc -L counts display columns in a UTF-8 locale, a CJK character as two.
widest=$(printf '%s\n' "$windows_help" | LC_ALL=C.UTF-8 wc -L)
if [ "$status" != 0 ] || [ "$widest" -gt 80 ] || [[ "$windows_help" != *"font (default)"* ]] ||
  [[ "$windows_help" == *PCF* ]] || [[ "$windows_help" == *--strikes* ]]; then
  echo "  FAIL: glyphwright.exe --help: status $status, $widest columns at the widest"
  printf '%s\n' "$windows_help" | LC_ALL=C.UTF-8 awk 'length($0) > 80' | sed 's/^/    /'
  status=1
fi
record "glyphwright.exe --help: the Windows command's options, every line within 80 columns" $status

# ---- GBK conversions: code page 936 held to iconv's GBK -------------------------------------------
status=0
"$build/wine-native/gbk_table" >"$command_work/gbk-linux.txt" || status=1
for locale in zh_CN.UTF-8 en_US.UTF-8; do
  (cd "$command_work" && LC_ALL=$locale "$wine" "$drivers/gbk_table.exe" \
    >"gbk-windows-$locale.txt") || status=1
  if ! cmp -s "$command_work/gbk-linux.txt" "$command_work/gbk-windows-$locale.txt"; then
    echo "  FAIL: the conversions differ from iconv's under $locale:"
    diff "$command_work/gbk-linux.txt" "$command_work/gbk-windows-$locale.txt" | head -n 10 |
      sed 's/^/    /'
    status=1
  fi
done
record "GBK conversions over code page 936 equal iconv's, and decode exactly the assigned codes" \
  $status

# Both commands draw each code of Big5, Shift-JIS and EUC-KR as the engine's table says; where
# Windows' own code pages read a code otherwise is a figure, not a fault.
status=0
(cd "$command_work" && "$wine" "$drivers/code_page_table.exe" >code-pages.txt) || status=1
sed 's/^/    figure: /' "$command_work/code-pages.txt"
record "Windows' code pages 950, 932 and 949 against the engine's tables, counted" $status

# ---- The same files as the Linux command for the same font file -------------------------------
same_file() {  # name file arguments...
  local name=$1 file=$2
  shift 2
  run_both "$name" "$@"
  local windows=$command_work/$name/windows linux=$command_work/$name/linux
  if [ "$(cat "$windows/status")" != 0 ] || [ "$(cat "$linux/status")" != 0 ]; then
    echo "  FAIL: $name did not export on both sides"
    show_side "$windows"
    show_side "$linux"
    return 1
  fi
  if ! cmp -s "$windows/$file" "$linux/$file"; then
    echo "  FAIL: $name: $file differs: $("$build/wine-native/glyph_diff" "$windows/$file" \
      "$linux/$file")"
    return 1
  fi
}

status=0
start=$(date +%s%N)
for size in 12 16 24 32; do
  same_file "full-$size" "WenQuanYi_Zen_Hei_$size.c" --font wqy-zenhei.ttc:0 --size "$size" \
    --hinting font --quiet || status=1
done
took_ms=$((($(date +%s%N) - start) / 1000000))
record "full exports of WenQuanYi Zen Hei at 12, 16, 24 and 32 px equal the Linux command's" $status
printf '    figure: the four full exports took %d.%02d s on both sides\n' $((took_ms / 1000)) \
  $((took_ms % 1000 / 10))

# Without --hinting the Windows command uses the font's own, which the Linux one is told to use.
status=0
run_windows "$command_work/full-32/windows" --font wqy-zenhei.ttc:0 --size 32 --name Default --quiet
run_linux "$command_work/full-32/linux" --font wqy-zenhei.ttc:0 --size 32 --name Default --quiet \
  --hinting font
cmp -s "$command_work/full-32/windows/Default_32.c" "$command_work/full-32/linux/Default_32.c" ||
  status=1
same_file custom Menu_16.c --font wqy-zenhei.ttc:0 --name Menu --text "温度设置：℃ 请输入！" --ascii \
  --hinting font || status=1
# Face 1 of the collection is its monospaced face, which draws ASCII narrower.
same_file face-index WenQuanYi_Zen_Hei_Mono_16.c --font wqy-zenhei.ttc:1 --text "Wide 温度" \
  --hinting font || status=1
record "a custom export, face 1 of the collection, and the Windows default hinting, equal the \
Linux command's" $status

# DejaVu Sans Mono sits higher in the stack's cell than WenQuanYi Zen Hei: its ASCII glyphs are
# read shifted down. (GDI and FreeType draw a few of its symbols differently; the figures below.)
status=0
for size in 12 16 32; do
  same_file "stack-$size" "DejaVu_Sans_Mono_$size.c" --font DejaVuSansMono.ttf \
    --font wqy-zenhei.ttc:0 --size "$size" --text "Hello, World! 0123 {[()]} gjpqy 温度设置" \
    --hinting font --quiet || status=1
done
record "a two-font stack (DejaVu Sans Mono, WenQuanYi Zen Hei) equals the Linux command's" $status

# A glyph finished by hand survives the next export on Windows too: the file the Linux command
# wrote, with 温's top row inked from edge to edge in a text editor, in front of the face, while
# the firmware gains 设置. Both sides write the same file, and it keeps the edited row.
status=0
hand=$command_work/hand-finished
case_folder "$hand/windows"
case_folder "$hand/linux"
(cd "$hand/linux" && "$cli" --font wqy-zenhei.ttc:0 --text "温度" --name Menu --hinting font \
  --quiet) || status=1
edited_row=$(grep -a -A1 'acFontHZMenu_16_cec2\[' "$hand/linux/Menu_16.c" | tail -n 1)
sed -i "/acFontHZMenu_16_cec2\[/{n;s/.*/XXXXXXXX,XXXXXXXX,/}" "$hand/linux/Menu_16.c"
cp "$hand/linux/Menu_16.c" "$hand/windows/Menu_16.c"
if [ "$edited_row" = "XXXXXXXX,XXXXXXXX," ] || [ -z "$edited_row" ]; then
  echo "  FAIL: the row to edit is already inked or missing: '$edited_row'"
  status=1
fi
same_file hand-finished Menu_16.c --font Menu_16.c --font wqy-zenhei.ttc:0 --text "温度设置" \
  --name Menu --hinting font --quiet || status=1
if [ "$(grep -a -A1 'acFontHZMenu_16_cec2\[' "$hand/windows/Menu_16.c" | tail -n 1)" != \
  "XXXXXXXX,XXXXXXXX," ] || ! grep -aq 'acFontHZMenu_16_d6c3\[' "$hand/windows/Menu_16.c"; then
  echo "  FAIL: glyphwright.exe lost the edited row of 温 or did not draw 置"
  status=1
fi
record "a glyph edited in a generated file survives glyphwright.exe's next export with a new text" \
  $status
for size in 12 16 32; do
  run_both "stack-all-$size" --font DejaVuSansMono.ttf --font wqy-zenhei.ttc:0 --size "$size" \
    --hinting font --quiet
  echo "    figure: whole stack at $size px, GDI against FreeType: $("$build/wine-native/glyph_diff" \
    "$command_work/stack-all-$size/windows/DejaVu_Sans_Mono_$size.c" \
    "$command_work/stack-all-$size/linux/DejaVu_Sans_Mono_$size.c")"
done

# ---- --hinting font: GDI's black-and-white glyphs against the Linux command's, font by font -----
# The table docs/hinting.md shows: glyphs of the printable ASCII whose pixels or advance differ.
# Every count must be 0 (WenQuanYi Zen Hei's whole grid is compared above).
hinting_families=("DejaVu Sans" "DejaVu Serif" "DejaVu Sans Mono" "Liberation Sans" "Liberation Serif"
  "Liberation Mono" "Noto Sans" "Noto Serif")
status=0
echo "    figure: --hinting font, glyphs of the printable ASCII that differ from GDI's under wine64:"
echo "    | Font | 12 px | 16 px | 24 px | 32 px |"
for family in "${hinting_families[@]}"; do
  found=$(fc-match -f '%{family[0]}|%{file}' "$family:style=Regular")
  if [ "${found%%|*}" != "$family" ]; then
    echo "  FAIL: $family is not installed (scripts/setup.sh --tests installs it); fontconfig gives $found"
    status=1
    continue
  fi
  row="    | $family |"
  for size in 12 16 24 32; do
    name=hinting-${family// /-}-$size
    case_folder "$command_work/$name/windows"
    case_folder "$command_work/$name/linux"
    ln -sf "${found#*|}" "$command_work/$name/windows/hinted.ttf"
    ln -sf "${found#*|}" "$command_work/$name/linux/hinted.ttf"
    same_file "$name" Hinted_$size.c --font hinted.ttf --size "$size" --ascii --name Hinted \
      --hinting font --quiet >/dev/null || status=1
    row="$row $("$build/wine-native/glyph_diff" "$command_work/$name/windows/Hinted_$size.c" \
      "$command_work/$name/linux/Hinted_$size.c" | cut -d' ' -f1) |"
  done
  echo "$row"
done
record "--hinting font: the printable ASCII of DejaVu, Liberation and Noto at 12, 16, 24 and 32 px \
equals GDI's" $status

# The Song and Kai stand-ins' whole grids, as Zen Hei's above. AR PL UMing CN's strikes at 12 and
# 16 px hold an Ё (0xa7a7) taller than the font's ascent, which GDI under Wine draws a row lower
# with its dots inside the cell: the one glyph docs/hinting.md names.
status=0
for font in uming ukai; do
  for size in 12 16 24 32; do
    expected=""
    if [ "$font" = uming ] && { [ "$size" = 12 ] || [ "$size" = 16 ]; }; then expected=" 0xa7a7"; fi
    name=grid-$font-$size
    run_both "$name" --font "$font.ttc:0" --size "$size" --name Grid --hinting font --quiet
    differing=$("$build/wine-native/glyph_diff" "$command_work/$name/windows/Grid_$size.c" \
      "$command_work/$name/linux/Grid_$size.c")
    codes=${differing#*differ}
    codes=${codes#:}
    if [ "$codes" != "$expected" ] || [[ "$differing" != *" of 7710 glyphs differ"* ]]; then
      echo "  FAIL: $name: $differing (expected:${expected:- none})"
      status=1
    fi
  done
done
record "--hinting font: the whole grids of AR PL UMing CN and UKai CN at 12-32 px equal GDI's, \
but for the documented Ё" $status

# ---- Every charset: the same bytes as the Linux command ----------------------------------------
# The whole code spaces of Big5, Shift-JIS and EUC-KR, and code points for Unicode, drawn by
# WenQuanYi Zen Hei, which holds traditional hanzi, kana and hangul.
status=0
start=$(date +%s%N)
for charset in big5 sjis euc-kr; do
  same_file "charset-$charset" Zen_16.c --font wqy-zenhei.ttc:0 --charset "$charset" --name Zen \
    --hinting font --quiet || status=1
done
same_file charset-unicode Zen_16.c --font wqy-zenhei.ttc:0 --charset unicode --name Zen \
  --text "温度 溫度 온도 ｱｲｳ アイ © ° ★ →" --font-type GUI_FONTTYPE_PROP_UTF8 --hinting font \
  --quiet || status=1
took_ms=$((($(date +%s%N) - start) / 1000000))
record "whole Big5, Shift-JIS and EUC-KR exports, and a Unicode one, equal the Linux command's" \
  $status
printf '    figure: the four charsets took %d.%02d s on both sides\n' $((took_ms / 1000)) \
  $((took_ms % 1000 / 10))

# ---- One font draws each glyph, whatever the locale -------------------------------------------
# Under a Chinese locale GDI's font linking would draw codes a font lacks from other fonts. The
# command draws by glyph index from the font itself: the same file under any locale, the Linux
# command's, and the glyphs drawn as the font's missing glyph are exactly those the summary counts.
same_under_locales() {  # name file arguments...
  local name=$1 file=$2
  shift 2
  local locale folder result=0
  for locale in zh_CN.UTF-8 en_US.UTF-8; do
    folder=$command_work/$name/$locale
    case_folder "$folder"
    command_locale=$locale run_windows "$folder" "$@"
    if [ "$(cat "$folder/status")" != 0 ]; then
      echo "  FAIL: $name did not export under $locale"
      show_side "$folder"
      return 1
    fi
  done
  local zh=$command_work/$name/zh_CN.UTF-8 en=$command_work/$name/en_US.UTF-8
  if ! cmp -s "$zh/$file" "$en/$file"; then
    echo "  FAIL: $name: $file differs between zh_CN and en_US: $("$build/wine-native/glyph_diff" \
      "$zh/$file" "$en/$file")"
    result=1
  fi
  # "N code(s) have no glyph in ... shape: 0xLLTT ...": N glyphs must be that first code's, with
  # the grid's positions that hold no character, which the summary counts apart.
  local summary positions
  summary=$(sed -n 's/^glyphwright: warning: \([0-9]*\) code(s) have no glyph in [^:]*: 0x\([0-9a-f]*\).*/\1 \2/p' \
    "$zh/err")
  positions=$(sed -n 's/^glyphwright: warning: \([0-9]*\) positions of the .* grid hold no character.*/\1/p' \
    "$zh/err")
  # Without a character no font has, a position GB2312 leaves empty shows the shape.
  local like=a2ab
  [ -n "$summary" ] && like=${summary#* }
  local boxes
  boxes=$("$build/wine-native/glyph_diff" --like "$like" "$zh/$file")
  local counted=$((${summary%% *} + ${positions:-0}))
  echo "    figure: $name: the summary counts $counted missing glyphs, the file holds $boxes"
  if [ -z "$summary$positions" ] || [ "$boxes" != "$counted" ]; then
    echo "  FAIL: $name: the summary's missing glyphs are not the file's"
    result=1
  fi
  return $result
}

status=0
same_under_locales locale-simhei SimHei_12.c --face 黑体 --size 12 --quiet || status=1
same_under_locales locale-dejavu DejaVu_Sans_12.c --font DejaVuSans.ttf --size 12 --hinting font || status=1
linux_side=$command_work/locale-dejavu/linux
case_folder "$linux_side"
run_linux "$linux_side" --font DejaVuSans.ttf --size 12 --hinting font --quiet
if ! cmp -s "$command_work/locale-dejavu/zh_CN.UTF-8/DejaVu_Sans_12.c" \
  "$linux_side/DejaVu_Sans_12.c"; then
  echo "  FAIL: DejaVu Sans's whole grid differs from the Linux command's: \
$("$build/wine-native/glyph_diff" "$command_work/locale-dejavu/zh_CN.UTF-8/DejaVu_Sans_12.c" \
    "$linux_side/DejaVu_Sans_12.c")"
  status=1
fi
record "a full export under zh_CN and en_US gives the same bytes, the missing glyphs the summary \
counts (黑体, DejaVu Sans)" $status

# ---- --cell-height: the cell asked for, the Linux command's em --------------------------------
# GDI's own em for a positive height misses the cell by a row here and there (README); the command
# sizes an outline font by the em whose cell has the rows asked for, as the Linux command does.
status=0
cell_text="A温g"
for face in "WenQuanYi Zen Hei" "AR PL UMing CN" "AR PL UKai CN"; do
  name=cell-${face// /-}
  case_folder "$command_work/$name/windows"
  case_folder "$command_work/$name/linux"
  for rows in $(seq 12 32); do
    run_windows "$command_work/$name/windows" --face "$face" --cell-height "$rows" \
      --text "$cell_text" --name Cell --hinting font
    run_linux "$command_work/$name/linux" --face "$face" --cell-height "$rows" \
      --text "$cell_text" --name Cell --hinting font
    windows_file=$command_work/$name/windows/Cell_$rows.c
    if ! grep -q "cell height $rows)" "$command_work/$name/windows/out" ||
      ! cmp -s "$windows_file" "$command_work/$name/linux/Cell_$rows.c"; then
      echo "  FAIL: $face at --cell-height $rows: $(cat "$command_work/$name/windows/out" | head -n 1)"
      show_side "$command_work/$name/windows"
      status=1
    fi
  done
done
record "--cell-height 12-32 gives the cell asked for, the Linux command's file, for the stand-in \
faces" $status

# ---- Pixel-fit: GDI's fine gray maps through the pixel fitting FreeType's maps go through -------
# The file compiles and its range chain walks; how far its pixels are from the Linux command's is a
# figure. GDI draws the fine map at the fine em itself in 65 levels of gray, where FreeType enlarges
# the outline it scaled to the size in 64ths of a pixel and grays in 256 levels, so a glyph can
# come out a row or a column apart. The floors lie well under what the two sides measure (0.97 and
# 0.99 for the full exports at 12 and 16 px, 0.98 for the stack, 1.0 beside the strikes): a map
# placed a fine row off, drawn at another scale, cut at another gray level or on another baseline
# falls below them.
pixel_fit() {  # name file font-name glyphs floor arguments...
  local name=$1 file=$2 font=$3 glyphs=$4 floor=$5
  shift 5
  run_both "$name" --hinting pixel-fit --quiet "$@"
  local windows=$command_work/$name/windows linux=$command_work/$name/linux
  if [ "$(cat "$windows/status")" != 0 ] || [ "$(cat "$linux/status")" != 0 ]; then
    echo "  FAIL: $name did not export on both sides"
    show_side "$windows"
    show_side "$linux"
    return 1
  fi
  local result=0 figure
  "$build/wine-native/output_check" "$windows/$file" "$font" "$glyphs" || result=1
  figure=$("$build/wine-native/glyph_diff" --iou "$floor" "$windows/$file" "$linux/$file") || {
    echo "  FAIL: $name: a mean IoU under $floor"
    result=1
  }
  echo "    figure: $name, GDI against FreeType: $figure"
  return $result
}

status=0
start=$(date +%s%N)
pixel_fit pixel-fit-12 WenQuanYi_Zen_Hei_12.c WenQuanYi_Zen_Hei_12 7710 0.95 \
  --font wqy-zenhei.ttc:0 --size 12 || status=1
pixel_fit pixel-fit-16 WenQuanYi_Zen_Hei_16.c WenQuanYi_Zen_Hei_16 7710 0.98 \
  --font wqy-zenhei.ttc:0 --size 16 || status=1
took_ms=$((($(date +%s%N) - start) / 1000000))
# In a stack the fitted glyphs sit on the shared baseline: at 12 px Zen Hei's ascent is a row
# taller than DejaVu Sans Mono's, so DejaVu's glyphs are fitted a row lower in the cell.
pixel_fit pixel-fit-stack DejaVu_Sans_Mono_12.c DejaVu_Sans_Mono_12 29 0.9 --size 12 \
  --font DejaVuSansMono.ttf --font wqy-zenhei.ttc:0 --text "Hello, World! 0123 {[()]} gjpqy 温度设置" \
  || status=1
record "glyphwright.exe --hinting pixel-fit: full exports at 12 and 16 px and a stack compile and \
walk, near the Linux command's pixels" $status
printf '    figure: the two full pixel-fit exports took %d.%02d s on both sides, with their checks\n' \
  $((took_ms / 1000)) $((took_ms % 1000 / 10))

# Zen Hei Sharp carries strikes at 12-16 px: in pixel-fit as in every mode, the glyphs it has in
# the strike are drawn from it as they are, the same file as GDI's own mode draws.
status=0
strikes=$command_work/pixel-fit-strikes/windows
case_folder "$strikes"
strike_text="温度设置：℃ ABC xyz"
run_windows "$strikes" --font wqy-zenhei.ttc:2 --name Sharp --size 16 --text "$strike_text" \
  --hinting pixel-fit --quiet
mv "$strikes/Sharp_16.c" "$strikes/pixel-fit.c"
run_windows "$strikes" --font wqy-zenhei.ttc:2 --name Sharp --size 16 --text "$strike_text" \
  --hinting font --quiet
if ! cmp -s "$strikes/pixel-fit.c" "$strikes/Sharp_16.c"; then
  echo "  FAIL: Zen Hei Sharp's strike glyphs in pixel-fit: \
$("$build/wine-native/glyph_diff" "$strikes/pixel-fit.c" "$strikes/Sharp_16.c")"
  status=1
fi
# Its pinyin letters have no strike glyph and are fitted from the outlines.
pixel_fit pixel-fit-beside-strikes Sharp_16.c Sharp_16 10 0.9 --font wqy-zenhei.ttc:2 \
  --name Sharp --size 16 --text "温度āáǎàēéěè" || status=1
record "in pixel-fit, a face's strike glyphs are drawn as they are, its other glyphs fitted" \
  $status

# ---- Refusals: the same exit status and words on both sides, and nothing written ----------------
same_refusal() {  # name status arguments...
  local name=$1 expected=$2
  shift 2
  run_both "$name" "$@"
  local windows=$command_work/$name/windows linux=$command_work/$name/linux
  if [ "$(cat "$windows/status")" != "$expected" ] || [ "$(cat "$linux/status")" != "$expected" ] ||
    ! cmp -s "$windows/err" "$linux/err" || compgen -G "$windows/*.c" >/dev/null; then
    echo "  FAIL: $name: expected status $expected and the same message on both sides"
    show_side "$windows"
    show_side "$linux"
    return 1
  fi
}

status=0
same_refusal unknown-option 2 --bogus || status=1
same_refusal missing-font-file 1 --font missing.ttf || status=1
same_refusal unwritable-folder 1 --font wqy-zenhei.ttc:0 --text A --output-dir /proc || status=1
same_refusal folder-under-a-file 1 --font wqy-zenhei.ttc:0 --text A --output-dir broken.txt/below \
  || status=1
same_refusal name-outside-gbk 2 --font wqy-zenhei.ttc:0 --text A --name 한글 || status=1
same_refusal name-beyond-bmp 2 --font wqy-zenhei.ttc:0 --text A --name "Menu😀" || status=1
same_refusal text-not-utf8 2 --font wqy-zenhei.ttc:0 --text-file broken.txt || status=1
# BDF fonts are read by the command itself on both sides: a cut one is refused at its line.
same_refusal broken-bdf 1 --font tiny.bdf --text A || status=1

# The closest families differ with what each system has installed; the first ones must agree.
run_both face-not-installed --face "WenQuanYi Zen He" --text A
for side in windows linux; do
  folder=$command_work/face-not-installed/$side
  if [ "$(cat "$folder/status")" != 1 ] || ! grep -q '^glyphwright: no installed face is called "WenQuanYi Zen He"; closest installed families: WenQuanYi Zen Hei, WenQuanYi Zen Hei Mono, WenQuanYi Zen Hei Sharp' "$folder/err"; then
    echo "  FAIL: face-not-installed on $side"
    show_side "$folder"
    status=1
  fi
done

# An export over the budget is refused and the file of an earlier run stays as it was.
run_both max-bytes --font wqy-zenhei.ttc:0 --text 温度 --name Budget
for side in windows linux; do
  cp "$command_work/max-bytes/$side/Budget_16.c" "$command_work/max-bytes/$side/kept.c"
done
run_windows "$command_work/max-bytes/windows" --font wqy-zenhei.ttc:0 --text 温度设置 --name Budget \
  --max-bytes 100
run_linux "$command_work/max-bytes/linux" --font wqy-zenhei.ttc:0 --text 温度设置 --name Budget \
  --max-bytes 100
for side in windows linux; do
  folder=$command_work/max-bytes/$side
  if [ "$(cat "$folder/status")" != 1 ] || ! cmp -s "$folder/Budget_16.c" "$folder/kept.c"; then
    echo "  FAIL: --max-bytes on $side: status $(cat "$folder/status"), or the earlier file changed"
    status=1
  fi
done
if ! cmp -s "$command_work/max-bytes/windows/err" "$command_work/max-bytes/linux/err"; then
  echo "  FAIL: --max-bytes: the two sides say different things"
  show_side "$command_work/max-bytes/windows"
  show_side "$command_work/max-bytes/linux"
  status=1
fi
record "refusals end with the Linux command's status and words, writing nothing" $status

# What only Windows refuses: fonts GDI can't load, FreeType's own hinting modes, paths beyond
# MAX_PATH.
windows_refusal() {  # name status expected-message arguments...
  local name=$1 expected=$2 message=$3
  shift 3
  local folder=$command_work/$name/windows
  case_folder "$folder"
  run_windows "$folder" "$@"
  if [ "$(cat "$folder/status")" != "$expected" ] || [ "$(cat "$folder/err")" != "$message" ] ||
    compgen -G "$folder/*.c" >/dev/null; then
    echo "  FAIL: $name: expected status $expected and \"$message\""
    show_side "$folder"
    return 1
  fi
}

gdi_loads="and the Windows command draws with GDI, which loads TrueType and OpenType fonts (.ttf, .otf, .ttc) only"
status=0
windows_refusal pcf 1 "glyphwright: cannot use 'tiny.pcf': it is a PCF bitmap font, $gdi_loads" \
  --font tiny.pcf --text A || status=1
windows_refusal not-a-font 1 \
  "glyphwright: cannot use 'broken.txt': it is not a font file this program knows, $gdi_loads" \
  --font broken.txt --text A || status=1
# A copy of DejaVu Sans Mono whose head table tells it from the installed file: GDI selects the
# installed face by the family name, so the copy is refused rather than drawn by another file.
other_head=$command_work/other-head/windows
case_folder "$other_head"
cp "$dejavu_mono" "$other_head/DejaVuCopy.ttf"
tables=$(od -An -tu2 --endian=big -j4 -N2 "$dejavu_mono")
for ((i = 0; i < tables; ++i)); do
  if [ "$(dd if="$dejavu_mono" bs=1 skip=$((12 + 16 * i)) count=4 2>/dev/null)" = head ]; then
    head_offset=$(od -An -tu4 --endian=big -j$((12 + 16 * i + 8)) -N4 "$dejavu_mono")
    # The modified date, 28 bytes into the table.
    printf '\x12\x34\x56\x78' | dd of="$other_head/DejaVuCopy.ttf" bs=1 \
      seek=$((head_offset + 32)) conv=notrunc 2>/dev/null
  fi
done
windows_refusal other-head 1 "glyphwright: cannot open 'DejaVuCopy.ttf' as a font (face 0): Windows draws its family \"DejaVu Sans Mono\" with another font" \
  --font DejaVuCopy.ttf --text A || status=1
for mode in light auto none; do
  windows_refusal "hinting-$mode" 2 \
    "glyphwright: --hinting $mode needs FreeType, which the Windows command does not use: GDI draws with the font's own hinting (--hinting font) or --hinting pixel-fit" \
    --font wqy-zenhei.ttc:0 --text A --hinting "$mode" || status=1
done
windows_refusal strikes-ignore 2 \
  "glyphwright: --strikes ignore needs FreeType, which the Windows command does not use: GDI draws a font's bitmap strike wherever the font has one for the size" \
  --font wqy-zenhei.ttc:0 --text A --strikes ignore || status=1
windows_refusal compare-hinting 2 \
  "glyphwright: --compare-hinting needs FreeType, which the Windows command does not use: the comparison draws FreeType's light, auto and none beside the font's own hinting" \
  --font wqy-zenhei.ttc:0 --text A --preview compare.png --compare-hinting || status=1

# A folder that Windows can make current, but whose file with its temporary name is too long.
long=$command_work/long-path/windows
case_folder "$long"
deep=long
windows_length() { printf 'Z:%s/%s' "$long" "$1" | wc -c; }
while [ "$(windows_length "$deep")" -lt 225 ]; do deep=$deep/ddddddddddddddddddd; done
mkdir -p "$long/$deep"
run_windows "$long" --font wqy-zenhei.ttc:0 --text A --output-dir "$deep"
if [ "$(cat "$long/status")" != 1 ] ||
  ! grep -q "^glyphwright: the output file '.*' is too long for Windows" "$long/err" ||
  ! grep -qx 'failed: 找开文件失败' "$long/err" || [ -n "$(ls -A "$long/$deep")" ]; then
  echo "  FAIL: an output path beyond MAX_PATH ($(windows_length "$deep") characters of folder)"
  show_side "$long"
  status=1
fi
record "glyphwright.exe refuses PCF, a file GDI draws from another, FreeType's own hinting, \
paths beyond MAX_PATH" $status

# ---- Paths as Windows users write them, and every file or none -------------------------------
# Chinese names and backslashes for every file a run writes; a folder that doesn't exist made for
# the output; a --bdf or --preview that can't be written leaves the older file and writes nothing.
status=0
paths=$command_work/paths/windows
case_folder "$paths"
mkdir -p "$paths/输出"
run_windows "$paths" --font wqy-zenhei.ttc:0 --text 温度 --name Menu --output-dir '新\子' \
  --bdf 字体.bdf --preview '输出\图.png' --depfile '输出\依赖.d' --quiet
for written in 字体.bdf 输出/图.png 输出/依赖.d 新/子/Menu_16.c; do
  if [ ! -s "$paths/$written" ]; then
    echo "  FAIL: glyphwright.exe did not write $written"
    show_side "$paths"
    status=1
  fi
done
# The case folder holds tiny.bdf; any other BDF but 字体.bdf is the name gone wrong.
if compgen -G "$paths/*.bdf" | grep -v -e '/tiny\.bdf$' -e '/字体\.bdf$' | grep -q .; then
  echo "  FAIL: a BDF under another name: $(ls "$paths")"
  status=1
fi
cp "$paths/新/子/Menu_16.c" "$paths/old.c"
for failing in "--bdf 没有/m.bdf" "--preview 没有\p.png"; do
  # shellcheck disable=SC2086  # the option and its path are two words
  run_windows "$paths" --font wqy-zenhei.ttc:0 --text 温度设置 --name Menu --output-dir '新\子' \
    $failing --quiet
  if [ "$(cat "$paths/status")" != 1 ] || ! cmp -s "$paths/old.c" "$paths/新/子/Menu_16.c" ||
    ! grep -q "cannot write" "$paths/err" || [ -e "$paths/没有" ]; then
    echo "  FAIL: $failing: expected status 1, a reason, and the older file kept"
    show_side "$paths"
    status=1
  fi
done
record "Chinese names and backslashes in every path, the output folder made, all files or none" \
  $status

# ---- The console: UTF-8 when redirected, UTF-16 on a console, the bar only there ---------------
status=0
for locale in zh_CN.UTF-8 en_US.UTF-8; do
  folder=$command_work/redirected-$locale
  case_folder "$folder"
  command_locale=$locale run_windows "$folder" --font wqy-zenhei.ttc:0 --text "温度$left_out"
  if [[ "$(head -n 1 "$folder/out")" != "$summary_start"* ]] ||
    ! grep -qF "\"$left_out\"" "$folder/err" || grep -q $'\r' "$folder/out" ||
    grep -q -e $'\r' -e '\[#' "$folder/err"; then
    echo "  FAIL: redirected output under $locale is not plain UTF-8 without a progress bar"
    head -n 3 "$folder/out" | od -c | head -n 5 | sed 's/^/    /'
    status=1
  fi
done
record "redirected output is UTF-8 whatever the code page, with no progress bar" $status

folder=$command_work/console
case_folder "$folder"
(cd "$folder" && LC_ALL=zh_CN.UTF-8 timeout 120 "$wine" "$drivers/console_probe.exe" \
  "$left_out" "$command_exe" --font wqy-zenhei.ttc:0 --text "温度设置$left_out" >probe.log 2>&1)
status=$?
cat "$folder/probe.log"
record "on a console (output code page 437) the texts are UTF-16 and the bar shows" $status

# ---- Paths in warnings and reports: Windows' separator throughout ------------------------------
# A folder given with '/' or as a drive path, walked: every file it names in the warnings and the
# report is written with backslashes alone.
status=0
folder=$command_work/walk-separators
case_folder "$folder"
cp -r "$root/tests/cli/sources/data/firmware" "$folder/firmware"
drive_path=$(cd "$folder" && "$wine" winepath -w firmware 2>/dev/null)
run_windows "$folder" --font wqy-zenhei.ttc:0 --text-from firmware/lang --text-from "$drive_path/Core" \
  --report report.txt --name Walk --quiet
if [ "$(cat "$folder/status")" != 0 ] || grep -q 'firmware[^ ]*/' "$folder/err" "$folder/report.txt" ||
  ! grep -qF 'firmware\lang\zh_TW.h' "$folder/err" ||
  ! grep -qF "$drive_path\Core\Src\main.c:3:" "$folder/report.txt" ||
  ! grep -qF "$drive_path\Core\Src\clang_texts.c:3:25" "$folder/report.txt"; then
  echo "  FAIL: a walk's paths mix separators on Windows"
  show_side "$folder"
  sed 's/^/    report: /' "$folder/report.txt" | head -n 12
  status=1
fi
record "paths in warnings and --report use Windows' separator throughout" $status

# ---- Faces by name ---------------------------------------------------------------------------
# The prefix replaces 宋体 with WenQuanYi Zen Hei, so GDI draws 宋体 from that file; 文泉驿正黑 is
# the face's own Chinese name; 黑体 is missing and gets the Linux command's stand-in.
same_face() {  # name file windows-arguments -- linux-arguments
  local name=$1 file=$2
  shift 2
  local windows_arguments=()
  while [ "$1" != -- ]; do
    windows_arguments+=("$1")
    shift
  done
  shift
  case_folder "$command_work/$name/windows"
  case_folder "$command_work/$name/linux"
  run_windows "$command_work/$name/windows" "${windows_arguments[@]}"
  run_linux "$command_work/$name/linux" "$@"
  grep '^glyphwright: face ' "$command_work/$name/windows/err" | sed 's/^/    GDI: /'
  if ! cmp -s "$command_work/$name/windows/$file" "$command_work/$name/linux/$file"; then
    echo "  FAIL: $name: $file differs from the Linux command's"
    show_side "$command_work/$name/windows"
    return 1
  fi
}

text="啊宋体永鼻龟ABC"
status=0
same_face simsun SimSun_16.c --face 宋体 --text "$text" -- \
  --font wqy-zenhei.ttc:0 --name SimSun --text "$text" --hinting font || status=1
same_face chinese-name WQY_16.c --face 文泉驿正黑 --name WQY --text "$text" -- \
  --font wqy-zenhei.ttc:0 --name WQY --text "$text" --hinting font || status=1
same_face stand-in SimHei_16.c --face 黑体 --text "$text" -- \
  --face 黑体 --text "$text" --hinting font || status=1
windows_note=$(grep '^glyphwright: face ' "$command_work/stand-in/windows/err")
linux_note=$(grep '^glyphwright: face ' "$command_work/stand-in/linux/err" | sed 's/ ([^()]*, face [0-9]*)$//')
if [ "$windows_note" != "$linux_note" ]; then
  echo "  FAIL: the stand-in notes differ: \"$windows_note\" and \"$linux_note\""
  status=1
fi
record "faces by Chinese and Latin names, and stand-ins, draw as the Linux command draws them" $status
echo "    figure: the glyphwright.exe checks took $(($(date +%s) - command_start)) s"
