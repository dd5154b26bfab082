#!/usr/bin/env bash
# Times full 7710-glyph exports in every hinting mode against their floor: a bare FreeType loop
# that loads, renders and writes the same codes with the same hinting (pixel-fit's floor is the
# command's own --hinting none). CPU time (user + system) of whole processes, each pair run one
# after the other REPEAT times; the table gives the medians and the median of the pairs' ratios.
# Then the full GBK export (21,887 glyphs) at 16 px, and LVGL's lv_font_conv as a peer.
#   bash bench/run_bench.sh [FONT.ttc|ttf [FACE_INDEX]]
# Env: REPEAT (pairs per row; default 5), SIZES (default "16 32"), MODES (default
#      "font auto none light pixel-fit"), SKIP_PEER=1 to leave lv_font_conv out.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
font=${1:-/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc}
face=${2:-0}
repeat=${REPEAT:-5}
modes=${MODES:-font auto none light pixel-fit}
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

# CPU seconds (user + system) and peak KB of one run: "seconds kb".
cpu() {
  /usr/bin/time -f "%U %S %M" -o "$work/run/time.txt" "$@" >/dev/null 2>"$work/run/stderr.txt" ||
    { cat "$work/run/stderr.txt" >&2; return 1; }
  awk '{printf "%.3f %d\n", $1 + $2, $3}' "$work/run/time.txt"
}

# The floor (the array `floor`) and glyphwright (the array `run`) one after the other, $repeat
# times: prints "floor_s run_s ratio run_kb", medians each.
pair() {
  for ((i = 0; i < repeat; ++i)); do
    local f r
    f=$(cpu "${floor[@]}") && r=$(cpu "${run[@]}") || return 1
    echo "$f $r"
  done | awk '{f[NR] = $1; r[NR] = $3; q[NR] = $3 / ($1 > 0 ? $1 : 0.001); k[NR] = $4}
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    END { printf "%.3f %.3f %.2f %d\n", median(f, NR), median(r, NR), median(q, NR), median(k, NR) }'
}

printf "| %-9s | %3s | %6s | %-30s | %7s | %7s | %7s | %7s |\n" mode px glyphs floor \
  "floor s" "glyphwright s" "x floor" "peak MB"
printf "|%s|\n" "-----------|-----|--------|--------------------------------|---------|---------|---------|---------"
row() {  # mode px glyphs floor-name
  local result
  result=$(pair) || exit 1
  read -r f r q kb <<<"$result"
  printf "| %-9s | %3d | %6d | %-30s | %7.3f | %7.3f | %7.2f | %7.1f |\n" "$1" "$2" "$3" "$4" \
    "$f" "$r" "$q" "$(awk -v kb="$kb" 'BEGIN {print kb / 1024}')"
}

cd "$work/run"
for px in $sizes; do
  for mode in $modes; do
    if [[ $mode == pixel-fit ]]; then
      floor=("$glyphwright" --font "$ttf" --size "$px" --name Floor --hinting none --quiet)
      name="glyphwright --hinting none"
    else
      floor=("$work/release/bin/bare_freetype" "$ttf" "$px" bare.txt gb2312 "$mode")
      name="bare FreeType loop, $mode"
    fi
    run=("$glyphwright" --font "$ttf" --size "$px" --name Bench --hinting "$mode" --quiet)
    row "$mode" "$px" 7710 "$name"
  done
done
# Every code GBK assigns: 21,887 glyphs at 16 px, in the default mode and the font's own hinting.
for mode in light font; do
  floor=("$work/release/bin/bare_freetype" "$ttf" 16 bare.txt gbk "$mode")
  run=("$glyphwright" --font "$ttf" --size 16 --charset gbk --name Gbk --hinting "$mode" --quiet)
  row "$mode, GBK" 16 21887 "bare FreeType loop, $mode, GBK"
done
if [[ -z ${SKIP_PEER:-} ]]; then
  for px in $sizes; do
    read -r t kb < <(cpu "$work/tools/node_modules/.bin/lv_font_conv" --font "$ttf" --size "$px" \
      --bpp 1 --format lvgl --no-compress --range "$ranges" -o lv.c)
    echo "lv_font_conv --bpp 1 (npm), $px px, $codepoints code points: $t s CPU, $((kb / 1024)) MB peak"
  done
fi
echo "font: $font, face $face (as one .ttf for every tool); CPU seconds, medians of $repeat pairs"
