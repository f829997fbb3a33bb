#!/usr/bin/env bash
# What the usage agent costs a CPU-bound Java program (Busy.java): runs it
# alternately without the agent and with the agent tracking every class of
# the program's package (and, as a third column of runs, loaded with the
# breakpoint capability but tracking no class), and prints the medians of the timed phase (after a
# warm-up that enters every method) and of the whole run.
#
#   bench/agent/slowdown.sh [BUILD_DIR] [RUNS]      defaults: build 7
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-7}
agent=$(readlink -f "$build/agent/libusetrack.so")
[ -f "$agent" ] || { echo "no agent in $build (cmake --build $build --target usetrack)" >&2; exit 1; }
jdk=$(sed -n 's/^USETRACK_JDK_HOME:INTERNAL=//p' "$build/CMakeCache.txt")
java=$jdk/bin/java
javac=$jdk/bin/javac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$javac" -d "$work/classes" bench/agent/Busy.java

# run NAME [java options...]: appends "wall_ms cpu_ms total_ms" to $work/NAME
run() {
    local name=$1
    shift
    local start end line
    start=$(date +%s%N)
    line=$("$java" "$@" -cp "$work/classes" usetrack.bench.Busy)
    end=$(date +%s%N)
    echo "$(echo "$line" | awk '{print $2, $4}') $(((end - start) / 1000000))" >>"$work/$name"
}

median() {  # column of a file
    sort -n -k"$2" "$1" | awk -v c="$2" '{v[NR]=$c} END {print v[int((NR+1)/2)]}'
}

for ((i = 1; i <= runs; i++)); do
    run plain
    usetrack_output=$work/out.txt usetrack_include=usetrack/bench/ run agent "-agentpath:$agent"
    usetrack_output=$work/idle.txt usetrack_include=no/such/package/ run idle "-agentpath:$agent"
done

records=$(tr -cd ' ' <"$work/out.txt" | wc -c)
echo "runs: $runs each; agent records per run: $((records / runs))"
printf '%-8s %12s %12s %12s\n' "" "timed wall" "timed cpu" "whole run"
for name in plain idle agent; do
    printf '%-8s %10s ms %10s ms %10s ms\n' "$name" "$(median "$work/$name" 1)" \
        "$(median "$work/$name" 2)" "$(median "$work/$name" 3)"
done
awk -v pw="$(median "$work/plain" 1)" -v aw="$(median "$work/agent" 1)" \
    -v pc="$(median "$work/plain" 2)" -v ac="$(median "$work/agent" 2)" \
    -v pt="$(median "$work/plain" 3)" -v at="$(median "$work/agent" 3)" \
    -v ic="$(median "$work/idle" 2)" \
    'BEGIN { printf "idle agent: timed cpu %+.1f%%\n", (ic/pc-1)*100;
             printf "slowdown: timed wall %+.1f%%, timed cpu %+.1f%%, whole run %+.1f%%\n",
             (aw/pw-1)*100, (ac/pc-1)*100, (at/pt-1)*100 }'
