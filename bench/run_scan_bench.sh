#!/usr/bin/env bash
# Times reading a 50 MB tree of C files (half UTF-8, half GBK) against cat of the same files.
#   bash bench/run_scan_bench.sh [MEGABYTES]
# Env: REPEAT (runs per figure, median taken; default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-50}
repeat=${REPEAT:-5}
work=$root/build/bench/scan

echo "== building (Release) ==" >&2
cmake -S "$root" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_TESTS=OFF \
  -DGW_BUILD_BENCH=ON >/dev/null
cmake --build "$work/release" -j2 --target scan_bench >/dev/null

tree=$(mktemp -d "${TMPDIR:-/tmp}/gw-scan-bench.XXXXXX")
trap 'rm -rf "$tree"' EXIT
cd "$tree"
"$work/release/bin/scan_bench" make tree "$megabytes" >&2

# Median and best of $repeat runs of cat over every file of the tree, in seconds.
cat_seconds() {
  for ((i = 0; i < repeat; ++i)); do
    local start end
    start=$(date +%s%N)
    xargs -0 cat -- <tree/files.list >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk '{t[NR] = $1 / 1e6} END {print t[int((NR + 1) / 2)], t[1]}'
}

bytes=$(xargs -0 cat -- <tree/files.list | wc -c)
files=$(tr -cd '\0' <tree/files.list | wc -c)
echo "== whole read (walk, read, detect, scan, gather), and cat of the same files; $repeat runs ==" >&2
"$work/release/bin/scan_bench" scan tree "$repeat"
"$work/release/bin/scan_bench" scan tree/utf8 "$repeat"
"$work/release/bin/scan_bench" scan tree/gbk "$repeat"
read -r median best < <(cat_seconds)
awk -v m="$median" -v b="$best" -v n="$files" -v size="$bytes" 'BEGIN {
  printf "%-22s %5d files %6.1f MB  median %6.3f s %5.0f MB/s  best %6.3f s %5.0f MB/s\n",
    "cat (xargs -0 cat)", n, size / 1e6, m, size / 1e6 / m, b, size / 1e6 / b }'
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
