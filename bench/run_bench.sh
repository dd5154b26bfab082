#!/usr/bin/env bash
# Times full 7710-glyph exports, whole process, against a bare FreeType loop (the floor) and
# LVGL's lv_font_conv (a peer converter), at 16 and 32 px, then the full GBK export (21,887 glyphs)
# at 16 px against the same loop over GBK, and prints one table.
#   bash bench/run_bench.sh [FONT.ttc|ttf [FACE_INDEX]]
# Env: REPEAT (runs per figure, median taken; default 3), SIZES (default "16 32"),
#      SKIP_PEER=1 to leave lv_font_conv out.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
font=${1:-/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc}
face=${2:-0}
repeat=${REPEAT:-3}
sizes=${SIZES:-16 32}
work=$root/build/bench
mkdir -p "$work/run"
for tool in /usr/bin/time python3 pkg-config; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed (apt-get install time python3 pkg-config)" >&2; exit 1; }
done
if [[ -z ${SKIP_PEER:-} ]] && ! command -v npm >/dev/null; then
  echo "bench: npm is missing (apt-get install nodejs npm); leaving lv_font_conv out" >&2
  SKIP_PEER=1
fi

echo "== building (Release) ==" >&2
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF \
  -DGW_BUILD_BENCH=ON >/dev/null
cmake --build "$work/release" -j2 --target glyphwright bare_freetype >/dev/null
glyphwright=$work/release/bin/glyphwright

if [[ -z ${SKIP_PEER:-} && ! -x $work/tools/node_modules/.bin/lv_font_conv ]]; then
  echo "== installing lv_font_conv into $work/tools ==" >&2
  npm install --no-audit --no-fund --silent --prefix "$work/tools" lv_font_conv >&2
fi

# Every tool reads the same face as one plain .ttf (lv_font_conv reads no collections).
ttf=$work/run/face.ttf
python3 "$root/bench/ttc_face.py" "$font" "$face" "$ttf"
# GB2312's unassigned cells have no code point to ask lv_font_conv for.
codepoints=$("$work/release/bin/bare_freetype" --codepoints | wc -l)
# The code points of the 7710 codes (GB2312's unassigned cells have none), as ranges.
ranges=$("$work/release/bin/bare_freetype" --codepoints | sort -n | python3 -c '
import sys
cps = [int(l) for l in sys.stdin]
out, start = [], cps[0]
for a, b in zip(cps, cps[1:] + [None]):
    if b != a + 1:
        out.append("0x%X" % start if start == a else "0x%X-0x%X" % (start, a))
        start = b
print(",".join(out))')

# Median of $repeat runs of a command: prints "seconds peak_kb".
measure() {
  local runs=$1; shift
  for ((i = 0; i < runs; ++i)); do
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/run/time.txt" "$@" >/dev/null 2>"$work/run/stderr.txt" ||
      { cat "$work/run/stderr.txt" >&2; return 1; }
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 )) $(cat "$work/run/time.txt")"
  done | sort -n | awk '{t[NR]=$1 / 1000; m[NR]=$2} END {k=int((NR+1)/2); print t[k], m[k]}'
}

# Stored pixels written (rows of X/_), for the cost per pixel.
pixels() { python3 -c '
import re, sys
n = 0
for line in open(sys.argv[1], "rb"):
    if re.fullmatch(rb"[X_,]+\n", line): n += line.count(b"X") + line.count(b"_")
print(n)' "$1"; }

printf "%-34s %5s %6s %9s %10s %8s %9s %8s\n" "run (whole process)" "px" "glyphs" "time s" \
  "glyphs/s" "peak MB" "ns/pixel" "x floor"
row() {  # name px seconds kb pixels floor_seconds [glyphs]
  awk -v n="$1" -v px="$2" -v t="$3" -v kb="$4" -v p="$5" -v f="$6" -v g="${7:-7710}" 'BEGIN {
    printf "%-34s %5d %6d %9.3f %10.0f %8.1f %9s %8.2f\n", n, px, g, t, g / t, kb / 1024,
      (p > 0 ? sprintf("%.1f", t * 1e9 / p) : "-"), t / f }'
}
cd "$work/run"
# The first half of the codes as a UTF-8 text, for a custom export (one code has no character).
"$work/release/bin/bare_freetype" --codepoints >codepoints.txt
head -n 3855 codepoints.txt |
  python3 -c 'import sys; sys.stdout.write("".join(chr(int(l)) for l in sys.stdin))' >half.txt
half_count=$(python3 -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8").read()))' half.txt)
for px in $sizes; do
  read -r floor floor_kb < <(measure "$repeat" "$work/release/bin/bare_freetype" "$ttf" "$px" bare.txt)
  row "bare FreeType loop (floor)" "$px" "$floor" "$floor_kb" "$(pixels bare.txt)" "$floor"
  # The floor hints as the font says; so does this row. The default (light) autohints.
  read -r t kb < <(measure "$repeat" "$glyphwright" --font "$ttf" --size "$px" --name Bench \
    --hinting font --quiet)
  row "glyphwright --font --hinting font" "$px" "$t" "$kb" "$(pixels "Bench_$px.c")" "$floor"
  read -r t kb < <(measure "$repeat" "$glyphwright" --font "$ttf" --size "$px" --name Bench --quiet)
  row "glyphwright --font (light)" "$px" "$t" "$kb" "$(pixels "Bench_$px.c")" "$floor"
  # Half the glyphs: the cost should halve too (it grows with glyph count x cell area).
  read -r t kb < <(measure "$repeat" "$glyphwright" --font "$ttf" --size "$px" --name Half \
    --hinting font --text-file half.txt --quiet)
  row "glyphwright --font, first half" "$px" "$t" "$kb" "$(pixels "Half_$px.c")" "$floor" \
    "$half_count"
  read -r t kb < <(measure "$repeat" "$glyphwright" --face "WenQuanYi Zen Hei" --size "$px" \
    --name Bench --hinting font --quiet)
  row "glyphwright --face (fontconfig)" "$px" "$t" "$kb" "$(pixels "Bench_$px.c")" "$floor"
  if [[ -z ${SKIP_PEER:-} ]]; then
    read -r t kb < <(measure 1 "$work/tools/node_modules/.bin/lv_font_conv" --font "$ttf" \
      --size "$px" --bpp 1 --format lvgl --no-compress --range "$ranges" -o lv.c)
    # GB2312's unassigned cells have no code point to ask lv_font_conv for.
    row "lv_font_conv --bpp 1 (npm)" "$px" "$t" "$kb" 0 "$floor" "$codepoints"
  fi
done
# Every code GBK assigns: 21,887 glyphs at 16 px.
read -r floor floor_kb < <(measure "$repeat" "$work/release/bin/bare_freetype" "$ttf" 16 bare.txt gbk)
row "bare FreeType loop, GBK (floor)" 16 "$floor" "$floor_kb" "$(pixels bare.txt)" "$floor" 21887
read -r t kb < <(measure "$repeat" "$glyphwright" --font "$ttf" --size 16 --charset gbk \
  --name Gbk --hinting font --quiet)
row "glyphwright --charset gbk" 16 "$t" "$kb" "$(pixels Gbk_16.c)" "$floor" 21887
echo "font: $font, face $face (as one .ttf for every tool)"
