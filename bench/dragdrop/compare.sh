#!/usr/bin/env bash
# A drag-and-drop board of 12 words at 1920 x 1080 offscreen: the frame while one word is dragged beside
# the same frame with the board at rest (same process, both redrawn every frame): medians of interleaved
# repetitions.
set -euo pipefail
build=${1:-build}
bin="$build/bench/dragdrop/dragdrop_bench"
[ -x "$bin" ] || { echo "compare: $bin not built"; exit 1; }
"$bin" --benchmark_filter='DragDrop12' --benchmark_repetitions=5 --benchmark_min_time=0.5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
awk -F, '
    $1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); us[name] = $3 }
    END {
        d = us["DragDrop12_DragFrame"]; r = us["DragDrop12_RestFrame"]
        printf "%-44s %12s %8s\n", "drag and drop, 12 words, 1920x1080 offscreen", "us/frame", "ratio"
        printf "%-44s %12.0f %8s\n", "board at rest, redrawn (peer)", r, "1.00"
        printf "%-44s %12.0f %8.2f\n", "one word dragged over the slots", d, (r > 0 ? d / r : 0)
    }'
