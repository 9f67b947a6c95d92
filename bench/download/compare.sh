#!/usr/bin/env bash
# The download manager against its peers, side by side on one nginx (127.0.0.1) and one disk:
#   - a 512 MiB package: throughput against `curl -s -o`, peak resident memory growth during the download
#   - resume after a cut at 50 %: bytes nginx sent after the cut over the bytes that were missing
#   - a lesson-like package (300 files, 200 MiB): the whole install against curl + bsdtar + sync, and
#     the unpack alone (the same unpacker the manager calls, bench/archive's driver) against bsdtar and unzip
# Files live in one temporary folder, removed at the end.
# Usage: bash bench/download/compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
tool="$build/bench/download/download_bench_tool"
unzip_tool="$build/bench/archive/unzip_bench_tool"
[[ -x "$tool" ]] || { echo "missing $tool (build the download_bench_tool target)" >&2; exit 1; }
for cmd in curl nginx zip bsdtar unzip; do
    command -v "$cmd" >/dev/null || [[ -x /usr/sbin/$cmd ]] || { echo "missing $cmd" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tetradio-download-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=5
MiB=$((1 << 20))
served="$work/served/Android/bench"
mkdir -p "$served"

# The large package: bytes that do not compress, as media are.
head -c $((512 * MiB)) /dev/urandom >"$served/pkg.bin"

source "$(dirname "$0")/../lesson-package.sh"
make_lesson_package "$work" "$served/L9.zip"

"$tool" "$work" "$runs"

# The unpack alone, median of $runs runs, each into a fresh folder after a sync.
if [[ -x "$unzip_tool" ]]; then
    zipfile="$served/L9.zip"
    declare -a names secs peers
    # measure NAME PEER_ROW COMMAND...: PEER_ROW is the row the speed is compared with.
    measure() {
        names+=("$1")
        peers+=("$2")
        shift 2
        secs+=("$(median_seconds "$@")")
    }
    measure "bsdtar -xf (peer)" 0 bsdtar -xf "$zipfile" -C {}
    measure "unzip -q" 0 unzip -q "$zipfile" -d {}
    measure "our unpacker, no flush" 0 "$unzip_tool" "$zipfile" {} 4 nosync
    measure "bsdtar -xf, then sync (peer)" 3 then_sync bsdtar -xf "$zipfile" -C {}
    measure "our unpacker, flush (as installed)" 3 "$unzip_tool" "$zipfile" {} 4 sync
    printf '\n%-44s %10s %12s\n' "unpack of L9.zip (300 files, 200 MiB)" "median s" "vs its peer"
    for i in "${!names[@]}"; do
        awk -v n="${names[$i]}" -v s="${secs[$i]}" -v ref="${secs[${peers[$i]}]}" \
            'BEGIN { printf "%-44s %10.3f %12.2f\n", n, s, ref / s }'
    done
else
    echo "(unpack rows skipped: build the unzip_bench_tool target)"
fi
