#!/usr/bin/env bash
# Download throughput of HttpClient against libcurl's easy interface (same nginx, same 64 MiB file).
set -euo pipefail
build=${1:-build}
bin="$build/bench/net/net_bench"
[ -x "$bin" ] || { echo "net_bench not built"; exit 0; }
"$bin" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(sys.stdin)["benchmarks"]}
peer = runs["BM_PeerCurlEasy"]["bytes_per_second"]
print("%-28s %10s %14s" % ("download 64 MiB", "MiB/s", "vs curl easy"))
for name, label in (("BM_PeerCurlEasy", "curl easy (peer)"), ("BM_HttpClientReceiver", "HttpClient + receiver")):
    rate = runs[name]["bytes_per_second"]
    print(f"{label:28} {rate / 2**20:10.0f} {rate / peer:14.2f}")
'
