#!/usr/bin/env bash
# The player's CPU per second of video beside ffmpeg's single-thread decode of the same 1080p clip
# (the lower bound) and ffplay without display, with the player's dropped frames, drift and seeks.
set -euo pipefail
build=${1:-build}
bin="$build/bench/video/video_bench"
[ -x "$bin" ] || { echo "video_bench not built"; exit 0; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg program: skipped"; exit 0; }
SDL_AUDIODRIVER=dummy "$bin" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["run_name"].split("/")[0]: b for b in json.load(sys.stdin)["benchmarks"] if "error_occurred" not in b}
def cpu(name):
    return runs[name]["cpu_per_video_s"] if name in runs else None
ours, decode, paced = cpu("Play1080p_Player"), cpu("Play1080p_FfmpegDecodeOnly"), cpu("Play1080p_FfmpegDecodePaced")
ffplay = cpu("Play1080p_Ffplay")
if ours is None:
    sys.exit("the player did not run")
print("CPU seconds per second of 1080p30 video")
print(f"  player (sound as clock, 60 Hz loop)   {ours:6.3f}")
if decode:
    print(f"  ffmpeg -threads 1 -f null (decode)    {decode:6.3f}   ratio {ours / decode:5.2f}")
if paced:
    print(f"  the same, paced in real time (-re)    {paced:6.3f}   ratio {ours / paced:5.2f}")
if ffplay:
    # Without a display ffplay decodes no pictures at all: only the sound compares.
    print(f"  ffplay -nodisp -autoexit (sound only) {ffplay:6.3f}   ratio {ours / ffplay:5.2f}")
p = runs["Play1080p_Player"]
dropped, dmax, dmean = p["dropped"], p["drift_max_ms"], p["drift_mean_ms"]
smax, smean = p["seek_max_ms"], p["seek_mean_ms"]
print(f"frames dropped {dropped:.0f}; drift max {dmax:.0f} ms, mean {dmean:.1f} ms; "
      f"seek max {smax:.0f} ms, mean {smean:.0f} ms")
'
