#!/usr/bin/env bash
# Path queries against the nearest-point look-ups alone, and two cameras against one, in one process.
set -euo pipefail
build=${1:-build}
bin="$build/bench/nav/nav_bench"
[ -x "$bin" ] || { echo "nav_bench not built"; exit 0; }
SDL_VIDEODRIVER=dummy "$bin" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null | python3 -c '
import json, sys
# Medians of interleaved repetitions, so a busy machine slows both sides alike.
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name, per_item):
    b = runs[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    t = b["real_time"] * scale
    return 1e9 / b["items_per_second"] if per_item else t
rows = (("path query (9 shots, 3 holes)", "PathQuery_FindPath", "PathQuery_NearestPolyAlone", True,
         "both ends looked up, no search"),
        ("world frame, two cameras", "Frame/TwoCameras", "Frame/OneCamera", False, "the same scene, one camera"))
print("%-30s %12s %12s %8s  %s" % ("work", "ours", "peer", "ratio", "peer"))
for label, ours, peer, per_item, what in rows:
    a, b = ns(ours, per_item), ns(peer, per_item)
    print(f"{label:30} {a / 1e3:9.2f} us {b / 1e3:9.2f} us {a / b:8.2f}  {what}")
'
