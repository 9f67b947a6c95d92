#!/usr/bin/env bash
# A classroom of 30 `tetradio sync --all` at once through one content server, each at a school's share
# of a line, against one client alone through the same limit (see classroom.py for the options).
# Usage: bash bench/classroom/compare.sh BUILD_DIR [classroom.py options]
set -euo pipefail
exec python3 "$(dirname "$0")/classroom.py" "$@"
