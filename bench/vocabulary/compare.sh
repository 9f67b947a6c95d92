#!/usr/bin/env bash
# The glossary of a 1,440-entry book at 1920 x 1080 offscreen: load to first frame and one search keystroke
# to the next drawn frame, each beside a plain loop over the rows' strings in the same process: medians.
set -euo pipefail
build=${1:-build}
bin="$build/bench/vocabulary/vocabulary_bench"
[ -x "$bin" ] || { echo "compare: $bin not built"; exit 1; }
"$bin" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
awk -F, '
    $1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); t[name] = $3; u[name] = $5 }
    END {
        printf "%-52s %12s %8s\n", "glossary, 1,440 rows, 1920x1080 offscreen", "time", "ratio"
        printf "%-52s %9.2f %s %8s\n", "read and sort the strings (peer)", t["Peer_LoadLoop"], "ms", "1.00"
        printf "%-52s %9.2f %s %8.1f\n", "load to first drawn frame", t["Glossary_LoadToFirstFrame"], "ms",
            t["Glossary_LoadToFirstFrame"] / t["Peer_LoadLoop"]
        printf "%-52s %9.0f %s %8s\n", "upper-case and search the strings (peer)", t["Peer_KeystrokeLoop"], "us", "1.00"
        printf "%-52s %9.0f %s %8.1f\n", "one keystroke to the next drawn frame", t["Glossary_Keystroke"], "us",
            t["Glossary_Keystroke"] / t["Peer_KeystrokeLoop"]
    }'
