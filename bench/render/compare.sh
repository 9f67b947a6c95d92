#!/usr/bin/env bash
# Drawing and text against bare SDL and SDL_ttf loops doing the same work on the offscreen renderer.
set -euo pipefail
build=${1:-build}
bin="$build/bench/render/render_bench"
[ -x "$bin" ] || { echo "render_bench not built"; exit 0; }
SDL_VIDEODRIVER=dummy "$bin" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null | python3 -c '
import json, sys
# Medians of interleaved repetitions, so a busy machine slows both sides alike.
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name):
    b = runs[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale
rows = (("500 tiles, one texture", "ScreenOfQuads_Renderer", "ScreenOfQuads_BareSdl", "SDL_RenderCopyF a tile"),
        ("500 turned tiles", "TurnedQuads_Renderer", "TurnedQuads_BareSdl", "SDL_RenderGeometry a tile"),
        ("lay out a 22-letter label", "ShortLabel_Layout", "ShortLabel_TtfSize", "TTF_SizeUTF8"),
        ("draw 100 labels", "Labels_Draw", "Labels_TtfTextures", "one SDL_ttf texture a label"))
print("%-28s %12s %12s %8s  %s" % ("work", "ours", "peer", "ratio", "peer"))
for label, ours, peer, what in rows:
    a, b = ns(ours), ns(peer)
    unit, div = ("us", 1e3) if max(a, b) < 1e6 else ("ms", 1e6)
    print(f"{label:28} {a / div:9.1f} {unit} {b / div:9.1f} {unit} {a / b:8.2f}  {what}")
'
