#!/usr/bin/env bash
# The UI's frame beside a bare SDL loop drawing the same quads (same process, 1920 x 1080 offscreen),
# the cost of a frame in which nothing changed, and the CPU an idle window takes over three seconds
# (under a virtual X server when there is no display; with SDL's dummy driver if there is none).
set -euo pipefail
build=${1:-build}
bin="$build/bench/ui/ui_bench"
[ -x "$bin" ] || { echo "ui_bench not built"; exit 0; }
where="display"
run=("$bin")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
    if command -v xvfb-run >/dev/null; then
        run=(xvfb-run -a "$bin"); where="Xvfb"
    else
        export SDL_VIDEODRIVER=dummy; where="dummy video driver"
    fi
fi
# Frames: repeated and interleaved, medians, so a busy machine weighs on both sides alike.
frames=$("$bin" --benchmark_filter='Screen500' --benchmark_format=json --benchmark_repetitions=6 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null)
idle=$("${run[@]}" --benchmark_filter='IdleWindow' --benchmark_format=json 2>/dev/null || true)
# (each idle figure is one run of three seconds; on a busy machine they move by a few tenths)
FRAMES="$frames" IDLE="$idle" WHERE="$where" python3 -c '
import json, os
runs = {}
for key in ("FRAMES", "IDLE"):
    text = os.environ[key].strip()
    if not text: continue
    for b in json.loads(text)["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median": continue
        if b.get("error_occurred"): runs[b["run_name"]] = None; continue
        runs.setdefault(b["run_name"], b)
def us(name):
    b = runs.get(name)
    return None if b is None else b["real_time"] * {"us": 1, "ms": 1000, "ns": 0.001}[b["time_unit"]]
ui, bare, idle = us("Screen500_UiFrame"), us("Screen500_BareSdl"), us("Screen500_IdleFrame")
print("%-44s %12s %10s" % ("500 widgets, 1920x1080 offscreen", "us/frame", "vs bare"))
print("%-44s %12.0f %10s" % ("bare SDL loop, same quads (peer)", bare, "1.00"))
print("%-44s %12.0f %10.2f" % ("UI frame: update, layout, drawing", ui, ui / bare))
print("%-44s %12.0f %10s" % ("unchanged frame, not drawn (mean of a run)", idle, "-"))
print()
print("idle window for 3 s (%s)" % os.environ["WHERE"])
for name, label in (("IdleWindow_BareSdl/iterations:1/manual_time", "bare SDL (peer)"),
                    ("IdleWindow_Cpu/0/iterations:1/manual_time", "empty screen"),
                    ("IdleWindow_Cpu/500/iterations:1/manual_time", "500 widgets")):
    b = runs.get(name)
    if b is None: print("  %-20s no window could be opened" % label); continue
    print("  %-20s %5.2f %% of one core, %d frames run, %d drawn" % (label, b["cpu_percent"], b["frames"], b["drawn"]))
'
