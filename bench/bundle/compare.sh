#!/usr/bin/env bash
# Bundles against bare libzip loops doing the same reads, decodes and writes (see Bundle_bench.cpp).
set -euo pipefail
build=${1:-build}
bin="$build/bench/bundle/bundle_bench"
[ -x "$bin" ] || { echo "bundle_bench not built"; exit 0; }
SDL_AUDIODRIVER=dummy "$bin" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null | python3 -c '
import json, sys
# Medians of interleaved repetitions, so a busy machine slows both sides alike.
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name):
    b = runs[name]
    return b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
rows = (("open (directory, manifest)", "OpenBundle_Ours", "OpenBundle_BareLibzip", "zip_open, read and parse the manifest"),
        ("load a 40-tile scene", "LoadScene_Ours", "LoadScene_BareLibzipDecode", "read and decode the same 80 assets"),
        ("write the bundle", "WriteBundle_Ours", "WriteBundle_BareLibzip", "libzip defaults, everything deflated"))
print("%-28s %12s %12s %8s  %s" % ("work", "ours", "peer", "ratio", "peer"))
for label, ours, peer, what in rows:
    a, b = ns(ours), ns(peer)
    unit, div = ("us", 1e3) if max(a, b) < 1e6 else ("ms", 1e6)
    print(f"{label:28} {a / div:9.1f} {unit} {b / div:9.1f} {unit} {a / b:8.2f}  {what}")
'
