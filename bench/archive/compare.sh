#!/usr/bin/env bash
# Unpacking a lesson-like package (300 files, 200 MiB: media that does not compress and some text,
# zipped with zip's defaults): our unpacker against bsdtar and unzip, each into a fresh folder on the
# same disk, five runs each, median wall time. Dirty pages are written out (sync) before every run, so
# one run's writeback does not slow the next.
# Usage: bash bench/archive/compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
tool="$build/bench/archive/unzip_bench_tool"
[[ -x "$tool" ]] || { echo "missing $tool (build the unzip_bench_tool target)" >&2; exit 1; }
for cmd in zip bsdtar unzip; do
    command -v "$cmd" >/dev/null || { echo "missing $cmd" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tetradio-unzip-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=5
MiB=$((1 << 20))

source "$(dirname "$0")/../lesson-package.sh"
make_lesson_package "$work" "$work/L9.zip"
src="$work/src/L9"
files=$(find "$src" -type f | wc -l)
bytes=$(find "$src" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
echo "package: $files files, $((bytes / MiB)) MiB unpacked, $(($(stat -c %s "$work/L9.zip") / MiB)) MiB zipped"

# A wrong result would make any figure meaningless.
"$tool" "$work/L9.zip" "$work/check"
diff -r "$src" "$work/check/L9" >/dev/null || { echo "unzip_bench_tool output differs from the source" >&2; exit 1; }
rm -rf "$work/check"


declare -a names secs
measure() {
    names+=("$1")
    shift
    secs+=("$(median_seconds "$@")")
}
measure "bsdtar -xf" bsdtar -xf "$work/L9.zip" -C {}
measure "unzip -q" unzip -q "$work/L9.zip" -d {}
measure "unzip_bench_tool (4 threads)" "$tool" "$work/L9.zip" {} 4 nosync
measure "unzip_bench_tool (1 thread)" "$tool" "$work/L9.zip" {} 1 nosync
measure "bsdtar -xf, then sync" then_sync bsdtar -xf "$work/L9.zip" -C {}
measure "unzip_bench_tool (4 threads, flush)" "$tool" "$work/L9.zip" {} 4 sync

bsdtar_s=${secs[0]}
printf '\n%-38s %10s %10s %16s\n' "tool" "median s" "MiB/s" "speed vs bsdtar"
for i in "${!names[@]}"; do
    awk -v n="${names[$i]}" -v s="${secs[$i]}" -v b="$bytes" -v ref="$bsdtar_s" -v mib=$MiB \
        'BEGIN { printf "%-38s %10.3f %10.0f %15.2fx\n", n, s, b / mib / s, ref / s }'
done
echo "(flush rows include writing everything to the disk; the speed ratio of all rows is against plain bsdtar)"
