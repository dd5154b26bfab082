#!/usr/bin/env bash
# How close each --hinting mode draws outlines to the hand-tuned strikes of faces that carry both,
# and what pixel fitting costs. Prints two Markdown tables:
#  1. per face, size and mode: mean IoU against the strike, exact matches, hanzi losing a stroke
#     (bench/pixel_fit_iou.cpp says how each is measured);
#  2. a full 7710-glyph export in each mode, whole process, median of REPEAT runs.
#   bash bench/run_pixel_fit.sh
# Env: SIZES (default "12 14 16"), MODES (default "font,auto,none,light,pixel-fit"),
#      SPEED_SIZES (default "12 16"), REPEAT (default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/bench/pixel_fit
sizes=$(echo "${SIZES:-12 14 16}" | tr ' ' ',')
modes=${MODES:-font,auto,none,light,pixel-fit}
repeat=${REPEAT:-3}
for tool in cmake g++ pkg-config /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "pixel-fit bench: $tool is needed" >&2; exit 1; }
done

echo "== building (Release) ==" >&2
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF \
  -DGW_BUILD_BENCH=ON >/dev/null
cmake --build "$work/release" -j2 --target pixel_fit_iou glyphwright >/dev/null

# AR PL UMing CN is the face the method was tuned on; WenQuanYi Zen Hei Sharp, whose strikes are
# WenQuanYi Bitmap Song's (a second hand-drawn Song over Hei outlines), checks that the method is
# not UMing's alone.
faces=()
uming=/usr/share/fonts/truetype/arphic/uming.ttc
zenhei=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
[[ -f $uming ]] && faces+=("AR PL UMing CN (tuned on)=$uming:0")
[[ -f $zenhei ]] && faces+=("WenQuanYi Zen Hei Sharp (WenQuanYi Bitmap Song strikes)=$zenhei:2")
if [[ ${#faces[@]} -eq 0 ]]; then
  echo "pixel-fit bench: neither AR PL UMing nor WenQuanYi Zen Hei is installed" >&2
  exit 1
fi

echo "== against the strikes ==" >&2
"$work/release/bin/pixel_fit_iou" --sizes "$sizes" --modes "$modes" "${faces[@]}"

echo "== speed ==" >&2
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo
echo "| Face | px | Mode | Export (s) | × none |"
echo "|---|---|---|---|---|"
font=$zenhei
[[ -f $font ]] || font=$uming
for px in ${SPEED_SIZES:-12 16}; do
  plain=""
  for mode in none font pixel-fit; do
    seconds=$(for _ in $(seq "$repeat"); do
      /usr/bin/time -f %e "$work/release/bin/glyphwright" --font "$font" --size "$px" \
        --hinting "$mode" --strikes ignore --name Speed --output-dir "$work" --quiet 2>&1 >/dev/null |
        tail -1
    done | median)
    [[ $mode == none ]] && plain=$seconds
    ratio=$(awk -v a="$seconds" -v b="$plain" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
    echo "| $(basename "$font") | $px | $mode | $seconds | $ratio |"
  done
done
