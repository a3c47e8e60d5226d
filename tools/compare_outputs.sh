#!/usr/bin/env bash
# compare_outputs.sh: shows that a new build of skarna-decode makes the same
# outputs as the skarna-decode of an earlier commit, capture for capture.
#
# Usage:
#   tools/compare_outputs.sh BASE_REF [NEW_BUILD_DIR]
#
#   BASE_REF       the commit whose skarna-decode is the reference (a hash such
#                  as bf937c5, a branch or a tag). Its skarna-decode is built
#                  once in a detached git worktree under the scratch folder and
#                  kept there by commit hash, so later runs start at once.
#   NEW_BUILD_DIR  the build folder of the program under test (default: build/
#                  of this checkout); NEW_BUILD_DIR/skarna-decode must exist:
#                    cmake -S . -B build -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF
#                    cmake --build build -j2 --target skarna-decode
#
# Inputs: the captures of samples/, the fuzz seeds of fuzz/corpus/kiss (read as
# KISS captures) and fuzz/corpus/satnogs (read as SatNOGS exports), the
# captures that tools/make_test_captures.cpp writes, and batches of several
# generated captures of one kind. Each input is decoded by both programs with
# --csv=OUT.csv --tlm=OUT.tlm and no --show, and again with one of eight sets
# of --show options picked by the input's number; every fourth input once more
# with a decimal comma (LC_ALL=de_DE.UTF-8), every tenth once more with the
# other reader (--kiss for an export, --satnogs for a KISS capture). All other
# runs have LC_ALL=C.
#
# A run is identical when both programs wrote the same CSV bytes and the same
# TLM bytes (or neither wrote the file) and printed the same summary lines
# ("beacon records", "EPS records", "OBC records", "first beacon time",
# "last beacon time", "section listing lines", "frames not stored"; other
# lines of stdout and all of stderr are not compared; a time text that holds
# a line break runs on to the next summary line). Different exit statuses are
# listed as notes but do not make a run different, unless a program was killed
# by a signal or by the time limit (300 s a run).
#
# Prints one verdict line with the counts, then the differing runs counted by
# output, the differing exit statuses, and each difference: the input, the
# command and the first differing line of each output (the first 100 here, all
# of them in SCRATCH/run/differences.txt). Exit status: 0 all runs identical,
# 1 some differ, 2 the comparison could not be made.
#
# The generator is compiled from this checkout with c++ and its captures are
# kept by its source, count and seed; with the reference program kept as well,
# a second comparison starts at once. About 3 minutes for the default set on
# two free cores.
#
# Environment:
#   COMPARE_CAPTURES  generated captures (default 3000)
#   COMPARE_SEED      seed of the generator (default 1)
#   COMPARE_BATCHES   multi-file batches of each kind (default 12)
#   COMPARE_JOBS      inputs compared in parallel (default 2)
#   COMPARE_LF=1      compare only SatNOGS exports whose lines end in LF (or a
#                     mix of LF and CR LF) instead of the default set
#   COMPARE_SCRATCH   scratch folder (default /tmp/skarna-compare-$USER): the
#                     reference programs, the generated captures, and the
#                     outputs of differing runs (kept until the next run)
#   COMPARE_OUTPUTS   where the runs write their outputs (default: a folder in
#                     /dev/shm, removed at the end)
#
# Example: prove that the build in build/ still writes what bf937c5 wrote:
#   tools/compare_outputs.sh bf937c5
#   COMPARE_CAPTURES=300 tools/compare_outputs.sh bf937c5 build-release

set -euo pipefail
export LC_ALL=C

SUMMARY_LABELS='beacon records|EPS records|OBC records|first beacon time|last beacon time|section listing lines|frames not stored'
SECONDS_PER_RUN_LIMIT=300

# The --show sets; set 0 shows nothing beyond what loading leaves in the panel.
# Together they reach every group, record 0 and records past the end, the
# channels whose values an EPS frame that fails part-way leaves unwritten, the
# rows without a caption and the OBC texts.
SHOW_SETS=(
    ""
    "--show 20:3"
    "--show 110:1 --show 94:2"
    "--show 7:999999"
    "--show 45:1 --show 46:2 --show 70:3"
    "--show 123:2 --show 118:1 --show 5:4"
    "--show 0:0 --show 74:1 --show 128:999999"
    "--show 16:10000 --show 83:2 --show 12:1 --show 109:3"
    "--show 75:1 --show 116:2 --show 117:1 --show 10:2"
)

# ---------------------------------------------------------------------------
# The runs of a list of inputs, in Perl so that a run costs two processes and
# nothing more. Run by xargs as "perl run_inputs.pl LINE...", each LINE
# "ID<TAB>RUNS<TAB>FILE...", where RUNS are words such as C0 (LC_ALL=C, show
# set 0), D3 (decimal comma, set 3) and X5 (the other reader, set 5). Each run
# appends one line to the input's result file: "same", "note" with the
# differing exit statuses, or "different" with the folder that keeps both
# programs' outputs and the differences found.

write_input_runner() {
    cat >"$1" <<'PERL'
use strict;
use warnings;
use File::Path qw(make_path remove_tree);
use POSIX ();

my ($work, $outputs, $baseBin, $newBin, $limit) = @ENV{qw(WORK OUTPUTS BASE_BIN NEW_BIN SECONDS_PER_RUN_LIMIT)};
my @showSets = split /\n/, $ENV{SHOW_SETS_TEXT}, -1;
my @labels = split /\|/, $ENV{SUMMARY_LABELS};
my $anyLabel = join '|', map { quotemeta } @labels;

sub slurp {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or return undef;
    local $/;
    my $text = <$in>;
    close $in;
    return defined $text ? $text : '';
}

# Runs one program in its own folder with the same relative output names for
# both, so that their whole stdout can be compared at once in the common case.
# The alarm outlives the exec and ends a program that hangs.
sub runProgram {
    my ($bin, $dir, $locale, @args) = @_;
    make_path($dir);
    my $pid = fork;
    die "fork: $!" unless defined $pid;
    if ($pid == 0) {
        chdir $dir or POSIX::_exit(126);
        open(STDIN, '<', '/dev/null');
        open(STDOUT, '>', 'stdout');
        open(STDERR, '>', 'stderr');
        $ENV{LC_ALL} = $locale;
        alarm $limit;
        exec { $bin } $bin, '--csv=out.csv', '--tlm=out.tlm', @args or POSIX::_exit(127);
    }
    waitpid($pid, 0);
    my $status = ($? & 127) ? 128 + ($? & 127) : $? >> 8;
    open(my $out, '>', "$dir/status") or die "$dir/status: $!";
    print $out "$status\n";
    close $out;
    return $status;
}

# Bytes as they can be read in a report: printable ASCII as it is, the rest as
# \xHH, CR and LF as \r and \n.
sub shown {
    my ($text) = @_;
    $text =~ s/([^\x20-\x7E])/$1 eq "\r" ? '\r' : $1 eq "\n" ? '\n' : sprintf('\x%02X', ord $1)/ge;
    return $text;
}

# The line around byte $at of a text, cut to a window around that byte.
sub lineAround {
    my ($text, $at) = @_;
    my $start = $at > 0 ? rindex($text, "\n", $at - 1) + 1 : 0;
    my $end = index($text, "\n", $at);
    $end = length $text if $end < 0;
    my $from = $at - $start > 60 ? $at - $start - 60 : 0;
    my $piece = substr($text, $start + $from, 160);
    $piece = substr($piece, 0, $end - $start - $from) if $end - $start - $from < length $piece;
    return ($from > 0 ? '...' : '') . shown($piece);
}

sub firstDifference {
    my ($label, $base, $new) = @_;
    my $mask = $base ^ $new;
    my $at = $mask =~ /[^\0]/ ? $-[0] : (length $base < length $new ? length $base : length $new);
    my $line = 1 + (substr($base, 0, $at) =~ tr/\n//);
    my $column = $at - ($at > 0 ? rindex($base, "\n", $at - 1) + 1 : 0) + 1;
    return sprintf("%s: first difference at byte %d (line %d, column %d); sizes %d and %d\n  base: %s\n  new:  %s",
                   $label, $at, $line, $column, length $base, length $new,
                   lineAround($base, $at), lineAround($new, $at));
}

# The summary values; the last occurrence of a label counts. A time text may
# hold line breaks: it runs on up to the next summary line.
sub summary {
    my ($text) = @_;
    my %value;
    $text = '' unless defined $text;
    for my $label (@labels) {
        my $pattern = $label =~ /time$/ ? qr/.*^\Q$label\E: (.*?)(?=\n(?:$anyLabel): |\n?\z)/ms
                                        : qr/.*^\Q$label\E: ([^\n]*)/ms;
        $value{$label} = $1 if $text =~ $pattern;
    }
    return \%value;
}

# "same", "note ..." when only the exit statuses differ, else the differences,
# one to a line.
sub compareRun {
    my ($baseDir, $newDir, $baseStatus, $newStatus) = @_;
    my @differences;
    my %outputs;
    for my $name ('out.csv', 'out.tlm') {
        $outputs{$name} = [slurp("$baseDir/$name"), slurp("$newDir/$name")];
    }
    my ($baseOut, $newOut) = (slurp("$baseDir/stdout"), slurp("$newDir/stdout"));
    my $sameBytes = sub { my ($b, $n) = @_; defined $b ? defined $n && $b eq $n : !defined $n };
    return 'same' if $baseStatus == $newStatus && $sameBytes->($baseOut, $newOut)
        && $sameBytes->(@{ $outputs{'out.csv'} }) && $sameBytes->(@{ $outputs{'out.tlm'} });

    for my $output (['CSV export', 'out.csv'], ['TLM report', 'out.tlm']) {
        my ($label, $name) = @$output;
        my ($base, $new) = @{ $outputs{$name} };
        next if $sameBytes->($base, $new);
        if (!defined $base || !defined $new) {
            push @differences, "$label: written only by the " . (defined $base ? 'base' : 'new') . ' program';
        } else {
            push @differences, firstDifference($label, $base, $new);
        }
    }
    my ($baseSummary, $newSummary) = (summary($baseOut), summary($newOut));
    for my $label (@labels) {
        my ($b, $n) = ($baseSummary->{$label}, $newSummary->{$label});
        next if $sameBytes->($b, $n);
        push @differences, sprintf('summary "%s": base %s, new %s', $label,
                                   defined $b ? '"' . shown($b) . '"' : '(missing)',
                                   defined $n ? '"' . shown($n) . '"' : '(missing)');
    }
    my $statusText = "exit status: base $baseStatus, new $newStatus";
    # Above 128 a signal, the time limit's alarm among them: never an intended change.
    push @differences, $statusText if $baseStatus != $newStatus && ($baseStatus > 128 || $newStatus > 128);
    return join("\n", @differences) if @differences;
    return $baseStatus != $newStatus ? "note $statusText" : 'same';
}

# Both programs' outputs are kept for the first differing runs only: a change
# that touches every run would otherwise fill the disk.
use constant KEPT_OUTPUTS => 200;
sub keptOutputs {
    opendir(my $folder, "$work/differences") or return 0;
    my $count = grep { !/^\./ } readdir $folder;
    closedir $folder;
    return $count;
}

for my $line (@ARGV) {
    my ($id, $runs, @files) = split /\t/, $line;
    open(my $result, '>', "$work/results/$id") or die "$work/results/$id: $!";
    for my $run (split / /, $runs) {
        my ($kind, $set) = $run =~ /^([CDX])(\d+)$/ or die "bad run $run";
        my $locale = $kind eq 'D' ? 'de_DE.UTF-8' : 'C';
        my @reader = $kind ne 'X' ? () : lc($files[0]) =~ /\.csv$/ ? ('--kiss') : ('--satnogs');
        my @show = split ' ', $showSets[$set];
        my $dir = "$outputs/$id-$run";
        my @args = (@reader, @show, @files);
        my $baseStatus = runProgram($baseBin, "$dir/base", $locale, @args);
        my $newStatus = runProgram($newBin, "$dir/new", $locale, @args);
        my $command = join ' ', "LC_ALL=$locale", 'skarna-decode', '--csv=OUT.csv', '--tlm=OUT.tlm', @args;
        my $verdict = compareRun("$dir/base", "$dir/new", $baseStatus, $newStatus);
        if ($verdict eq 'same') {
            print $result "same\n";
            remove_tree($dir);
        } elsif ($verdict =~ /^note (.*)/) {
            print $result "note\t$id\t$command\t$1\n";
            remove_tree($dir);
        } else {
            my $kept = "$work/differences/$id-$run";
            my $outputsText = "$kept/{base,new}";
            if (keptOutputs() < KEPT_OUTPUTS) {
                system('mv', $dir, $kept) == 0 or die "cannot keep $dir";
            } else {
                make_path($kept);
                remove_tree($dir);
                $outputsText = 'not kept (' . KEPT_OUTPUTS . ' runs already kept)';
            }
            my %kinds = (csv => 'CSV export', tlm => 'TLM report', summary => 'summary', killed => 'exit status');
            my @kinds = grep { my $k = $kinds{$_}; $verdict =~ /^\Q$k\E/m } sort keys %kinds;
            open(my $out, '>', "$kept/differences") or die "$kept/differences: $!";
            (my $details = $verdict) =~ s/^/    /mg;
            print $out "- input $id\n  command: $command\n  outputs: $outputsText\n$details\n";
            close $out;
            print $result join("\t", 'different', $id, $command, $kept, join(',', @kinds)), "\n";
        }
    }
    close $result;
}
PERL
}

# ---------------------------------------------------------------------------

fail() {
    echo "compare_outputs: $*" >&2
    exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || fail "usage: tools/compare_outputs.sh BASE_REF [NEW_BUILD_DIR]"
BASE_REF=$1
ROOT=$(git -C "$(dirname "$0")" rev-parse --show-toplevel) || fail "not inside a git checkout"
NEW_BUILD_DIR=${2:-$ROOT/build}
[ -x "$NEW_BUILD_DIR/skarna-decode" ] || fail "no skarna-decode in $NEW_BUILD_DIR; build it with
  cmake -S $ROOT -B $NEW_BUILD_DIR -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF
  cmake --build $NEW_BUILD_DIR -j2 --target skarna-decode"
NEW_BIN=$(cd "$NEW_BUILD_DIR" && pwd)/skarna-decode
BASE_COMMIT=$(git -C "$ROOT" rev-parse --verify --quiet "$BASE_REF^{commit}") || fail "$BASE_REF names no commit"
CAPTURES=${COMPARE_CAPTURES:-3000}
SEED=${COMPARE_SEED:-1}
BATCHES=${COMPARE_BATCHES:-12}
JOBS=${COMPARE_JOBS:-2}
LF_SET=${COMPARE_LF:-0}
SCRATCH=${COMPARE_SCRATCH:-/tmp/skarna-compare-$(id -un)}
mkdir -p "$SCRATCH"
SCRATCH=$(cd "$SCRATCH" && pwd)
exec 8>"$SCRATCH/run.lock"
flock -n 8 || fail "another comparison is running in $SCRATCH; give a second one its own COMPARE_SCRATCH"
started=$(date +%s)
shopt -s nullglob

# The reference program, built once per commit.
build_reference() {
    local home="$SCRATCH/reference/$BASE_COMMIT"
    mkdir -p "$home"
    exec 9>"$home/lock"
    flock 9
    if [ ! -x "$home/skarna-decode" ]; then
        echo "building skarna-decode of ${BASE_COMMIT:0:12} (once; kept in $home)" >&2
        local source="$home/source"
        # A worktree left by an interrupted build is replaced (--force).
        git -C "$ROOT" worktree remove --force "$source" 2>/dev/null || true
        rm -rf "$source" "$home/build"
        git -C "$ROOT" worktree add --force --detach --quiet "$source" "$BASE_COMMIT"
        if cmake -S "$source" -B "$home/build" -DSKARNA_WINDOW=OFF -DSKARNA_BENCH=OFF >"$home/build.log" 2>&1 &&
            cmake --build "$home/build" -j2 --target skarna-decode >>"$home/build.log" 2>&1; then
            cp "$home/build/skarna-decode" "$home/skarna-decode.part"
            mv "$home/skarna-decode.part" "$home/skarna-decode"
        fi
        # Only the program is kept: the worktree would otherwise stay listed in
        # the repository.
        git -C "$ROOT" worktree remove --force "$source"
        rm -rf "$home/build"
        [ -x "$home/skarna-decode" ] || { tail -20 "$home/build.log" >&2; fail "the build of $BASE_REF failed (log: $home/build.log)"; }
    fi
    exec 9>&-
    BASE_BIN="$home/skarna-decode"
}
build_reference

# The generator is built from this checkout's source and the captures it
# writes are kept by source, count and seed.
GENERATOR_SOURCE="$ROOT/tools/make_test_captures.cpp"
generator_key=$(sha256sum "$GENERATOR_SOURCE" | cut -c1-16)
generator="$SCRATCH/generator/$generator_key/make_test_captures"
if [ ! -x "$generator" ]; then
    mkdir -p "$(dirname "$generator")"
    "${CXX:-c++}" -std=c++20 -O2 -o "$generator.part" "$GENERATOR_SOURCE" || fail "cannot build $GENERATOR_SOURCE"
    mv "$generator.part" "$generator"
fi
lf_flag=()
set_name=default
if [ "$LF_SET" = 1 ]; then
    lf_flag=(--lf)
    set_name=lf
fi
corpus="$SCRATCH/captures/$generator_key-$set_name-$CAPTURES-$SEED"
if [ ! -f "$corpus/.complete" ]; then
    rm -rf "$corpus"
    "$generator" "${lf_flag[@]}" "$corpus" "$CAPTURES" "$SEED" >/dev/null || fail "the generator failed"
    touch "$corpus/.complete"
fi

WORK="$SCRATCH/run"
rm -rf "$WORK"
mkdir -p "$WORK/results" "$WORK/differences" "$WORK/fixed"
write_input_runner "$WORK/run_inputs.pl"
# Both programs make their exports durable with fsync: in memory that costs
# nothing, on a disk it would double the time of a run.
if [ -z "${COMPARE_OUTPUTS:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    OUTPUTS=$(mktemp -d /dev/shm/skarna-compare.XXXXXX)
else
    OUTPUTS=${COMPARE_OUTPUTS:-$WORK/outputs}
    mkdir -p "$OUTPUTS"
    OUTPUTS=$(mktemp -d "$(cd "$OUTPUTS" && pwd)/run.XXXXXX")
fi
trap 'rm -rf "$OUTPUTS"' EXIT
SHOW_SETS_TEXT=$(printf '%s\n' "${SHOW_SETS[@]}")
export WORK OUTPUTS BASE_BIN NEW_BIN SUMMARY_LABELS SECONDS_PER_RUN_LIMIT SHOW_SETS_TEXT

# The committed captures, under names that carry their kind.
if [ "$LF_SET" != 1 ]; then
    for f in "$ROOT"/samples/*.kss "$ROOT"/samples/*.csv; do cp "$f" "$WORK/fixed/samples-$(basename "$f")"; done
    for f in "$ROOT"/fuzz/corpus/kiss/*; do cp "$f" "$WORK/fixed/fuzz-kiss-$(basename "${f%.*}").kss"; done
    for f in "$ROOT"/fuzz/corpus/satnogs/*; do cp "$f" "$WORK/fixed/fuzz-satnogs-$(basename "${f%.*}").csv"; done
fi

# The job list: one line per input, "ID<TAB>RUNS<TAB>FILE...".
runs_for() {  # the input's number
    local i=$1
    local sets=$((${#SHOW_SETS[@]} - 1))
    local a=$((1 + i % sets))
    local b=$((1 + (i + 1 + (i / sets) % (sets - 1)) % sets))
    local runs="C0 C$a"
    [ $((i % 4)) = 0 ] && runs="$runs D$b"
    [ $((i % 10)) = 5 ] && runs="$runs X$b"
    echo "$runs"
}
jobs="$WORK/jobs"
: >"$jobs"
n=0
add_input() {  # ID FILE...
    local id=$1
    shift
    local IFS=$'\t'
    printf '%s\t%s\t%s\n' "$id" "$(runs_for "$n")" "$*" >>"$jobs"
    n=$((n + 1))
}
for f in "$WORK"/fixed/*; do
    [ -e "$f" ] && add_input "$(basename "$f")" "$f"
done
mapfile -t generated < <(find "$corpus" -maxdepth 1 -type f ! -name '.*' | sort)
for f in "${generated[@]}"; do add_input "$(basename "$f")" "$f"; done

# Batches of two to six captures of one kind, under a megabyte each, taken
# from the whole set in steps; the last batch of each kind holds the largest
# capture, which fills the store, and one more after it.
for kind in kss csv; do
    mapfile -t small < <(find "$corpus" -maxdepth 1 -type f -iname "*.$kind" -size -1024k | sort)
    largest=$(find "$corpus" -maxdepth 1 -type f -iname "*.$kind" -size +1024k -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
    count=${#small[@]}
    [ "$count" -ge 6 ] || continue
    for ((k = 0; k < BATCHES; k++)); do
        size=$((2 + k % 5))
        batch=()
        for ((j = 0; j < size; j++)); do batch+=("${small[$(((k * 131 + j * (count / size + 7)) % count))]}"); done
        add_input "batch-$kind-$k" "${batch[@]}"
    done
    if [ -n "$largest" ] && [ "$BATCHES" -gt 0 ]; then
        add_input "batch-$kind-full" "$largest" "${small[0]}"
    fi
done
if [ "$LF_SET" != 1 ]; then
    add_input batch-fixed-kss "$WORK"/fixed/*.kss
    add_input batch-fixed-csv "$WORK"/fixed/*.csv
fi

inputs=$(wc -l <"$jobs")
planned=$(awk -F'\t' '{ n += split($2, r, " ") } END { print n }' "$jobs")
echo "comparing skarna-decode of ${BASE_COMMIT:0:12} ($BASE_REF) with $NEW_BIN:" \
    "$inputs inputs ($set_name set, $CAPTURES generated, seed $SEED), $planned runs, $JOBS at a time" >&2

xargs -d '\n' -n 20 -P "$JOBS" perl "$WORK/run_inputs.pl" <"$jobs" ||
    fail "some inputs could not be compared (see above)"

# ---------------------------------------------------------------------------
# The verdict.

cat "$WORK"/results/* >"$WORK/all-results"
same=$(grep -c '^same$' "$WORK/all-results" || true)
different=$(grep -c '^different' "$WORK/all-results" || true)
notes=$(grep -c '^note' "$WORK/all-results" || true)
runs=$((same + different + notes))
elapsed=$(($(date +%s) - started))
if [ "$runs" != "$planned" ]; then
    fail "$planned runs planned, but $runs reported"
fi
verdict=IDENTICAL
[ "$different" = 0 ] || verdict=DIFFERENT
echo "$verdict: $inputs inputs, $runs runs, $((same + notes)) identical, $different different" \
    "($notes with different exit statuses only), ${elapsed} s"

if [ "$different" != 0 ]; then
    echo "differing runs by output:" "$(awk -F'\t' '$1 == "different" { n = split($5, k, ","); for (i = 1; i <= n; i++) c[k[i]]++ }
        END { printf "CSV export %d, TLM report %d, summary %d, killed %d", c["csv"], c["tlm"], c["summary"], c["killed"] }' \
        "$WORK/all-results")"
fi
if [ "$notes" != 0 ]; then
    echo
    echo "Exit statuses that differ (not counted as differences):"
    grep -m 50 '^note' "$WORK/all-results" | while IFS=$'\t' read -r _ id command detail; do
        echo "- input $id: $detail"
        echo "  command: $command"
    done
    [ "$notes" -le 50 ] || echo "... and $((notes - 50)) more (all in $WORK/all-results)"
fi
if [ "$different" != 0 ]; then
    grep '^different' "$WORK/all-results" | cut -f4 | while read -r kept; do cat "$kept/differences"; done >"$WORK/differences.txt"
    echo
    echo "Differences (all $different in $WORK/differences.txt):"
    grep -m 100 '^different' "$WORK/all-results" | cut -f4 | while read -r kept; do cat "$kept/differences"; done
    [ "$different" -le 100 ] || echo "... and $((different - 100)) more"
    exit 1
fi
exit 0
