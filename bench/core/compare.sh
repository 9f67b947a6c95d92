#!/usr/bin/env bash
# Storage::SaveData against a raw SQLite upsert+commit with the same pragmas, and EventManager dispatch
# against a plain std::function list: medians of interleaved repetitions in one process, as ratios.
set -euo pipefail
build=${1:-build}
bin="$build/bench/core/core_bench"
[ -x "$bin" ] || { echo "compare: $bin not built"; exit 1; }

run() { # one group at a time: the CSV reporter wants the same counters in every row
    "$bin" --benchmark_filter="$1" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null
}
{ run 'StorageSaveData|RawSqlite'; run 'Dispatch10|StdFunctionList'; } |
awk -F, '
    $1 ~ /_median"$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        split(name, part, "/")
        t[part[1] "/" part[2]] = $3
    }
    END {
        printf "%-12s %14s %14s %7s\n", "stored keys", "SaveData us", "raw SQLite us", "ratio"
        n = split("100 1000 10000", keys, " ")
        for (i = 1; i <= n; ++i) {
            s = t["BM_StorageSaveData/" keys[i]]; r = t["BM_RawSqliteUpsertCommit/" keys[i]]
            printf "%-12s %14.2f %14.2f %7.2f\n", keys[i], s, r, (r > 0 ? s / r : 0)
        }
        d = t["BM_Dispatch10Handlers/"]; f = t["BM_StdFunctionList10Handlers/"]
        printf "\n%-24s %10s %16s %7s\n", "10 handlers", "bus ns", "std::function ns", "ratio"
        printf "%-24s %10.2f %16.2f %7.2f\n", "time per handler", d / 10, f / 10, (f > 0 ? d / f : 0)
    }'
