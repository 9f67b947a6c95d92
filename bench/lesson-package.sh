# Sourced by the comparison scripts: the lesson-like package both the unpack and the download benchmarks
# use, and the median timing they share. make_lesson_package WORK ZIP writes WORK/src/L9 (240 media files of uneven sizes,
# 160 MiB, and 60 text pages, 40 MiB) and zips it under its own folder to ZIP.
make_lesson_package() {
    local work=$1 zipfile=$2
    local MiB=$((1024 * 1024))
    local media_total=$((160 * MiB)) text_total=$((40 * MiB))
    local src="$work/src/L9"
    mkdir -p "$src/text"
    local weights=0 left i dir size
    for i in $(seq 1 240); do weights=$((weights + i % 7 + 1)); done
    left=$media_total
    for i in $(seq 1 240); do
        dir="$src/media/$((i % 12))"
        mkdir -p "$dir"
        size=$((media_total * (i % 7 + 1) / weights))
        ((i == 240)) && size=$left
        left=$((left - size))
        head -c "$size" /dev/urandom >"$dir/asset$i.png"
    done
    seq 1 2000000 | sed 's/.*/{"line": &, "lesson": 9, "word": "example", "λέξη": "παράδειγμα"}/' |
        head -c "$text_total" >"$work/text" || true # head closes the pipe early
    split -n l/60 -d -a 2 --additional-suffix=.json "$work/text" "$src/text/page"
    rm "$work/text"
    (cd "$work/src" && zip -q -r "$zipfile" L9)
}

# median_seconds COMMAND...: median wall seconds of $runs runs, each with {} replaced by a fresh output
# folder under $work (created after a sync, removed afterwards).
median_seconds() {
    local times=() t out
    for ((r = 0; r < runs; r++)); do
        out="$work/out$r"
        rm -rf "$out" && mkdir "$out" && sync
        local args=("${@//\{\}/$out}")
        TIMEFORMAT=%R
        t=$({ time "${args[@]}" >/dev/null 2>&1; } 2>&1)
        times+=("$t")
        rm -rf "$out"
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v m=$(((runs + 1) / 2)) 'NR == m'
}
then_sync() { "$@" && sync; }
