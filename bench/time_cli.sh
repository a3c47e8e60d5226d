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
# microsecond) and right after it `cat FILE` as many times in two forms; the
# figure is CPU time (user + system) per run and its ratios to cat's, the
# median of the measurements, and the largest maximum resident size seen. The
# machine is shared: the medians and the ratios, not single runs, are the
# figures.
#
# The two forms of cat: "cat|" hands the file to a pipe that run_timed reads
# and throws away, as a terminal or the next program of a pipeline takes it;
# the speed targets were first measured that way. Its cost depends on how fast
# the reader takes the bytes and on where the two processes run: on a shared
# machine it moves by several times within an hour. "cat>null" writes to
# /dev/null, where writing costs nothing: the steadier and stricter yardstick.
# The program's own output (its summary) goes into a pipe as well.
#
# The exports are written beside the inputs; their files are made durable with
# fsync, whose cost is mostly waiting for the disk, not CPU. It is measured on
# its own: elapsed time with the exports on disk against the same runs writing
# to /dev/shm, where fsync has nothing to wait for.
#
# A last row times the floor under the export's ratio: the new build's CSV
# export of the 10 000 KISS frames merely copied beside it and synced (dd
# conv=fsync), against cat of the capture it was made from.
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

# "user system rss elapsed" of COUNT runs of a command line, its output read
# through a pipe and discarded; with --null first, written to /dev/null.
measure() {  # [--null] COUNT COMMAND...
    if [ "$1" = --null ]; then
        shift
        "$RUNNER" "$@"
    else
        "$RUNNER" --pipe "$@"
    fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
largest() { sort -g | tail -1; }

# CPU milliseconds per run of a "user system rss elapsed" line.
perRun() {  # LINE COUNT
    read -r u s _ _ <<<"$1"
    awk -v u="$u" -v s="$s" -v n="$2" 'BEGIN { printf "%.4f", 1000 * (u + s) / n }'
}

# One figure: PROGRAM's command line against cat of FILE, both COUNT times per
# measurement. Prints "cpu_ms ratio_pipe ratio_null rss_kib elapsed_ms catpipe_ms catnull_ms"
# (medians; the largest rss).
figure() {  # COUNT FILE PROGRAM ARGS...
    local count=$1 file=$2
    shift 2
    local cpu="" toPipe="" toNull="" rss="" elapsed="" pipeCpu="" nullCpu=""
    for ((r = 0; r < RUNS; r++)); do
        local p pc cp cn
        p=$(measure "$count" "$@")
        pc=$(perRun "$p" "$count")
        cp=$(perRun "$(measure "$count" cat "$file")" "$count")
        cn=$(perRun "$(measure --null "$count" cat "$file")" "$count")
        read -r _ _ pm pe <<<"$p"
        cpu+="$pc"$'\n'
        pipeCpu+="$cp"$'\n'
        nullCpu+="$cn"$'\n'
        toPipe+=$(awk -v p="$pc" -v c="$cp" 'BEGIN { printf "%.3f", (c > 0 ? p / c : 0) }')$'\n'
        toNull+=$(awk -v p="$pc" -v c="$cn" 'BEGIN { printf "%.3f", (c > 0 ? p / c : 0) }')$'\n'
        rss+="$pm"$'\n'
        elapsed+=$(awk -v e="$pe" -v n="$count" 'BEGIN { printf "%.4f", 1000 * e / n }')$'\n'
    done
    echo "$(printf '%s' "$cpu" | median) $(printf '%s' "$toPipe" | median) $(printf '%s' "$toNull" | median)" \
        "$(printf '%s' "$rss" | largest) $(printf '%s' "$elapsed" | median)" \
        "$(printf '%s' "$pipeCpu" | median) $(printf '%s' "$nullCpu" | median)"
}

row() {  # LABEL TARGET PROGRAM COUNT FILE ARGS...
    local label=$1 target=$2 program=$3 count=$4 file=$5
    shift 5
    read -r cpu toPipe toNull rss _ pipeMs nullMs <<<"$(figure "$count" "$file" "$program" "$@")"
    printf '%-42s %8.2f ms %6.1fx cat|  %6.1fx cat>null %6.1f MiB   cat| %5.2f ms  cat>null %5.2f ms   target %s\n' \
        "$label" "$cpu" "$toPipe" "$toNull" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$pipeMs" "$nullMs" \
        "$target"
}

table() {  # PROGRAM NAME
    local program=$1 name=$2
    local out="$disk/$name"
    echo "== $name: $program (median of $RUNS measurements; CPU per run, its ratios to cat into a read"
    echo "   pipe and to cat into /dev/null, largest max RSS)"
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
    read -r diskCpu _ _ _ diskElapsed _ _ <<<"$onDisk"
    read -r memoryCpu _ _ _ memoryElapsed _ _ <<<"$inMemory"
    printf '%-44s on disk %.2f ms CPU, %.2f ms elapsed; in /dev/shm %.2f ms CPU, %.2f ms elapsed:\n' \
        "10 000 frames KISS, exports: fsync's share" "$diskCpu" "$diskElapsed" "$memoryCpu" "$memoryElapsed"
    printf '%-44s writing to disk with fsync takes %.0f%% of the CPU time and %.0f%% of the elapsed time\n' "" \
        "$(awk -v d="$diskCpu" -v m="$memoryCpu" 'BEGIN { print (d > 0 ? 100 * (d - m) / d : 0) }')" \
        "$(awk -v d="$diskElapsed" -v m="$memoryElapsed" 'BEGIN { print (d > 0 ? 100 * (d - m) / d : 0) }')"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
table "$DECODE" new
# The floor (see above): the export's bytes read back and written again, nothing decoded or formatted.
row "floor: copy of the KISS CSV export, fsync" "none (the floor under the 8x)" dd 30 \
    "$inputs/mixed-10000.kss" if="$disk/new-10000.csv" of="$disk/floor-copy.csv" bs=256k conv=fsync status=none
[ -z "$BASE" ] || table "$BASE" base
