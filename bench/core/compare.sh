#!/usr/bin/env bash
# Storage::SaveData beside a raw SQLite upsert+commit with the same pragmas (saves made side by side in
# one loop), and EventManager dispatch against a plain std::function list: medians of repetitions.
set -euo pipefail
build=${1:-build}
bin="$build/bench/core/core_bench"
[ -x "$bin" ] || { echo "compare: $bin not built"; exit 1; }

run() { # one group at a time: the CSV reporter wants the same counters in every row
    "$bin" --benchmark_filter="$1" --benchmark_repetitions="$2" --benchmark_min_time="$3" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null
}
{ run 'SaveDataBesideRawSqlite' 3 0.5; run 'Dispatch10|StdFunctionList' 5 0.2; } |
awk -F, '
    $1 == "name" { for (c = 1; c <= NF; ++c) { h = $c; gsub(/"/, "", h); col[h] = c }; next }
    $1 ~ /_median"$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        split(name, part, "/")
        key = part[1] "/" part[2]
        wall[key] = $3
        if ("SaveData_us" in col) { save[key] = $(col["SaveData_us"]); raw[key] = $(col["raw_us"]) }
    }
    END {
        printf "%-12s %14s %12s %7s\n", "stored keys", "SaveData us", "raw us", "ratio"
        n = split("100 1000 10000", keys, " ")
        for (i = 1; i <= n; ++i) {
            k = "BM_SaveDataBesideRawSqlite/" keys[i]
            printf "%-12s %14.1f %12.1f %7.2f\n", keys[i], save[k], raw[k], (raw[k] > 0 ? save[k] / raw[k] : 0)
        }
        d = wall["BM_Dispatch10Handlers/"]; f = wall["BM_StdFunctionList10Handlers/"]
        printf "\n%-24s %10s %16s %7s\n", "10 handlers", "bus ns", "std::function ns", "ratio"
        printf "%-24s %10.2f %16.2f %7.2f\n", "time per handler", d / 10, f / 10, (f > 0 ? d / f : 0)
    }'
