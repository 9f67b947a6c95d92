#!/usr/bin/env bash
# The update check over 36 listed installed packages against nginx on 127.0.0.1: wall time and the
# requests nginx logged (one HEAD for each package on a first check, none when the information file is
# unchanged), against a peer that sends the same requests through the same client and stores nothing.
# Usage: bash bench/update/compare.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
tool="$build/bench/update/update_bench_tool"
[[ -x "$tool" ]] || { echo "missing $tool (build the update_bench_tool target)" >&2; exit 1; }
"$tool" 7
