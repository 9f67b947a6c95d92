#!/usr/bin/env bash
# A 12 x 12 word search at 1920 x 1080 offscreen: the frame during a drag along a row beside the same
# frame with the board idle (same process, both redrawn every frame): medians of interleaved repetitions.
set -euo pipefail
build=${1:-build}
bin="$build/bench/wordsearch/wordsearch_bench"
[ -x "$bin" ] || { echo "compare: $bin not built"; exit 1; }
"$bin" --benchmark_filter='WordSearch12' --benchmark_repetitions=5 --benchmark_min_time=0.5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
awk -F, '
    $1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); us[name] = $3 }
    END {
        d = us["WordSearch12_DragFrame"]; i = us["WordSearch12_IdleFrame"]
        printf "%-44s %12s %8s\n", "12 x 12 word search, 1920x1080 offscreen", "us/frame", "ratio"
        printf "%-44s %12.0f %8s\n", "board idle, redrawn (peer)", i, "1.00"
        printf "%-44s %12.0f %8.2f\n", "dragging along a row, one tile a frame", d, (i > 0 ? d / i : 0)
    }'
