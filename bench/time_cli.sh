#!/usr/bin/env bash
# time_cli.sh: times the real skarna-decode, whole process, against `cat` of
# the same file in the same run, on captures made by make_bench_captures.
#
# Usage:
#   bench/time_cli.sh [BUILD_DIR]
#
#   BUILD_DIR  the build folder holding skarna-decode, bench/make_bench_captures
#              and bench/run_timed
#              (default: build/ of this checkout)
#
# Inputs (made once, kept in the scratch folder): an empty KISS capture, 10 000
# mixed frames (beacon, EPS, OBC in turn) as a KISS capture and as a SatNOGS
# export, and 1 000 000 mixed frames as a KISS capture.
#
# Each figure is measured TIME_RUNS times. One measurement runs the command N
# times in a row under bench/run_timed (each run's own CPU time, to the
# microsecond) and right after it `cat FILE` as many times; the figure is CPU
# time (user + system) per run and its ratio to cat's, the median of the
# measurements, and the largest maximum resident size seen. The machine is
# shared: the medians and the ratios, not single runs, are the figures.
#
# The exports are written beside the inputs; their files are made durable with
# fsync, whose cost is mostly waiting for the disk, not CPU. It is measured on
# its own: elapsed time with the exports on disk against the same runs writing
# to /dev/shm, where fsync has nothing to wait for.
#
# Environment:
#   TIME_RUNS     measurements per figure (default 7)
#   TIME_SCRATCH  where the inputs and outputs live (default /tmp/skarna-time-cli-$USER)
#   BASE_DECODE   another skarna-decode (an earlier build) timed the same way in
#                 the same run, for before-and-after figures
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
DECODE="$BUILD/skarna-decode"
MAKER="$BUILD/bench/make_bench_captures"
RUNS=${TIME_RUNS:-7}
SCRATCH=${TIME_SCRATCH:-/tmp/skarna-time-cli-$(id -un)}
BASE=${BASE_DECODE:-}
RUNNER="$BUILD/bench/run_timed"

fail() {
    echo "time_cli: $*" >&2
    exit 2
}
[ -x "$DECODE" ] || fail "no skarna-decode in $BUILD"
[ -x "$MAKER" ] || fail "no bench/make_bench_captures in $BUILD"
[ -x "$RUNNER" ] || fail "no bench/run_timed in $BUILD"
[ -z "$BASE" ] || [ -x "$BASE" ] || fail "BASE_DECODE $BASE is not a program"

mkdir -p "$SCRATCH"
inputs="$SCRATCH/inputs"
# The captures are kept by the maker's checksum, so that a changed maker makes them again.
key=$(sha256sum "$MAKER" | cut -c1-12)
if [ ! -f "$inputs/$key.complete" ]; then
    rm -rf "$inputs"
    mkdir -p "$inputs"
    echo "making the captures in $inputs" >&2
    "$MAKER" kss 0 "$inputs/empty.kss"
    "$MAKER" kss 10000 "$inputs/mixed-10000.kss"
    "$MAKER" csv 10000 "$inputs/mixed-10000.csv"
    "$MAKER" kss 1000000 "$inputs/mixed-1000000.kss"
    touch "$inputs/$key.complete"
fi
disk="$SCRATCH/outputs"
mkdir -p "$disk"
memory=$(mktemp -d /dev/shm/skarna-time-cli.XXXXXX)
trap 'rm -rf "$memory"' EXIT

# "user system rss elapsed" of COUNT runs of a command line, its output discarded.
measure() {  # COUNT COMMAND...
    "$RUNNER" "$@"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
largest() { sort -g | tail -1; }

# One figure: PROGRAM's command line against cat of FILE, both COUNT times per
# measurement. Prints "cpu_ms ratio rss_kib elapsed_ms cat_ms" (medians; the largest rss).
figure() {  # COUNT FILE PROGRAM ARGS...
    local count=$1 file=$2
    shift 2
    local cpu="" ratios="" rss="" elapsed="" catCpu=""
    for ((r = 0; r < RUNS; r++)); do
        local p c
        p=$(measure "$count" "$@")
        c=$(measure "$count" cat "$file")
        read -r pu ps pm pe <<<"$p"
        read -r cu cs _ _ <<<"$c"
        local pc cc
        pc=$(awk -v u="$pu" -v s="$ps" -v n="$count" 'BEGIN { printf "%.4f", 1000 * (u + s) / n }')
        cc=$(awk -v u="$cu" -v s="$cs" -v n="$count" 'BEGIN { printf "%.4f", 1000 * (u + s) / n }')
        cpu+="$pc"$'\n'
        catCpu+="$cc"$'\n'
        ratios+=$(awk -v p="$pc" -v c="$cc" 'BEGIN { printf "%.3f", (c > 0 ? p / c : 0) }')$'\n'
        rss+="$pm"$'\n'
        elapsed+=$(awk -v e="$pe" -v n="$count" 'BEGIN { printf "%.4f", 1000 * e / n }')$'\n'
    done
    echo "$(printf '%s' "$cpu" | median) $(printf '%s' "$ratios" | median) $(printf '%s' "$rss" | largest)" \
        "$(printf '%s' "$elapsed" | median) $(printf '%s' "$catCpu" | median)"
}

row() {  # LABEL TARGET PROGRAM COUNT FILE ARGS...
    local label=$1 target=$2 program=$3 count=$4 file=$5
    shift 5
    read -r cpu ratio rss _ catMs <<<"$(figure "$count" "$file" "$program" "$@")"
    printf '%-44s %9.2f ms %7.1fx cat %7.1f MiB   cat %6.2f ms   target %s\n' \
        "$label" "$cpu" "$ratio" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$catMs" "$target"
}

table() {  # PROGRAM NAME
    local program=$1 name=$2
    local out="$disk/$name"
    echo "== $name: $program (median of $RUNS measurements; CPU per run, its ratio to cat, largest max RSS)"
    row "empty capture, --csv --tlm" "<= 3 ms CPU, <= 6 MiB" "$program" 100 "$inputs/empty.kss" \
        --csv="$out-empty.csv" --tlm="$out-empty.tlm" "$inputs/empty.kss"
    row "10 000 frames KISS, decode only" "<= 3x cat" "$program" 30 "$inputs/mixed-10000.kss" \
        "$inputs/mixed-10000.kss"
    row "10 000 frames SatNOGS, decode only" "<= 3x cat" "$program" 30 "$inputs/mixed-10000.csv" \
        "$inputs/mixed-10000.csv"
    row "10 000 frames KISS, decode + CSV + TLM" "<= 8x cat" "$program" 30 "$inputs/mixed-10000.kss" \
        --csv="$out-10000.csv" --tlm="$out-10000.tlm" "$inputs/mixed-10000.kss"
    row "10 000 frames SatNOGS, decode + CSV + TLM" "<= 8x cat" "$program" 30 "$inputs/mixed-10000.csv" \
        --csv="$out-10000-export.csv" --tlm="$out-10000-export.tlm" "$inputs/mixed-10000.csv"
    row "1 000 000 frames KISS, decode + CSV + TLM" "<= 300 ms CPU, <= 24 MiB" "$program" 1 \
        "$inputs/mixed-1000000.kss" --csv="$out-1000000.csv" --tlm="$out-1000000.tlm" "$inputs/mixed-1000000.kss"

    # fsync's share: the same runs with the exports on disk and in memory.
    local onDisk inMemory
    onDisk=$(figure 30 "$inputs/mixed-10000.kss" "$program" --csv="$out-10000.csv" --tlm="$out-10000.tlm" \
        "$inputs/mixed-10000.kss")
    inMemory=$(figure 30 "$inputs/mixed-10000.kss" "$program" --csv="$memory/$name.csv" --tlm="$memory/$name.tlm" \
        "$inputs/mixed-10000.kss")
    read -r diskCpu _ _ diskElapsed _ <<<"$onDisk"
    read -r memoryCpu _ _ memoryElapsed _ <<<"$inMemory"
    printf '%-44s on disk %.2f ms CPU, %.2f ms elapsed; in /dev/shm %.2f ms CPU, %.2f ms elapsed:\n' \
        "10 000 frames KISS, exports: fsync's share" "$diskCpu" "$diskElapsed" "$memoryCpu" "$memoryElapsed"
    printf '%-44s writing to disk with fsync takes %.0f%% of the CPU time and %.0f%% of the elapsed time\n' "" \
        "$(awk -v d="$diskCpu" -v m="$memoryCpu" 'BEGIN { print (d > 0 ? 100 * (d - m) / d : 0) }')" \
        "$(awk -v d="$diskElapsed" -v m="$memoryElapsed" 'BEGIN { print (d > 0 ? 100 * (d - m) / d : 0) }')"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
table "$DECODE" new
[ -z "$BASE" ] || table "$BASE" base
