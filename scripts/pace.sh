#!/usr/bin/env bash
# Runs the game at its title screen in a virtual X server, with its sounds
# played into OpenAL Soft's silent output, and reports its pace and footprint
# beside their targets: frames per second, share of one core, peak memory and
# memory growth.
#   pace.sh [SECONDS]   (60 unless told; at least 15)
# Exit status: 0 when every target is met, 2 when one is missed, 1 when a run
# failed.
#
# The game runs twice, each time from a scratch folder holding its sounds:
#
# 1. For SECONDS, left alone, for the footprint. CPU share: utime + stime of the
#    whole process (every thread, the software rasteriser's and the sound's
#    included) from /proc/PID/stat, from 3 s on (the window opens and the
#    sounds load first) to the end. Memory: VmHWM (peak resident set) at the
#    end, and VmRSS at minute 1 and at the end (at 10 s and at the end in a run
#    shorter than two minutes).
#
# 2. For 20 s more, traced, for the pace. The game prints nothing, but its
#    loop sleeps 50 ms once a frame on its main thread, whose thread id is the
#    process id. strace logs every sleep of every thread with a time stamp; the
#    frames are the main thread's 50 ms sleeps. The sound threads sleep too,
#    on other threads and for other lengths, so they are not counted. A seccomp
#    filter makes only the sleeping calls stop the game, but the sound threads
#    sleep some 200 times a second and each stop costs the game a little CPU:
#    that is why the footprint is measured in a run of its own. Counting context
#    switches instead would not do: the main thread also waits for the X server
#    and the rasteriser's threads several times a frame.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pace_seconds=20  # frames are counted for this long, after the settling time
settle=3

# The measuring half: runs inside the virtual X server (see the end).
if [[ ${1:-} == --measure ]]; then
    seconds=$2 scratch=$3 binary=$4
    checkpoint=$((seconds >= 120 ? 60 : 10))
    cd "$scratch"
    export ALSOFT_DRIVERS=null

    pid='' runner=''
    stop_game() {
        if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
        if [[ -n $runner ]]; then wait "$runner" 2>/dev/null || true; fi
        pid='' runner=''
    }
    trap stop_game EXIT

    # Starts the game, through the given command words if any. The wrapper
    # shell writes its process id and becomes the game, so that id is the
    # game's and its main thread's, even under strace.
    start_game() {
        rm -f game.pid
        "$@" sh -c 'echo $$ > game.pid; exec "$0"' "$binary" &
        runner=$!
        for _ in $(seq 100); do [[ -s game.pid ]] && break; sleep 0.1; done
        pid=$(cat game.pid 2>/dev/null || true)
        [[ -n $pid ]] || { echo "the game did not start" >&2; exit 1; }
        start=$(now)
    }
    now() { date +%s.%N; }
    # Sleeps until SECONDS after the game's start, then checks it still runs.
    at() {
        local wait
        wait=$(awk -v s="$start" -v d="$1" -v n="$(now)" 'BEGIN { w = s + d - n; print (w > 0 ? w : 0) }')
        sleep "$wait"
        kill -0 "$pid" 2>/dev/null || { echo "the game ended before $1 s" >&2; exit 1; }
    }
    # utime + stime in clock ticks: the 12th and 13th fields after the ')'
    # that ends the command name.
    cpu_ticks() {
        local s
        s=$(cat "/proc/$pid/stat")
        s=${s##*) }
        set -- $s
        echo $((${12} + ${13}))
    }
    status_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }

    # 1. The footprint, untraced.
    start_game
    at "$settle"
    t_from=$(now) cpu_from=$(cpu_ticks)
    at "$checkpoint"
    rss_checkpoint=$(status_kb VmRSS)
    at "$seconds"
    t_to=$(now) cpu_to=$(cpu_ticks)
    rss_end=$(status_kb VmRSS) hwm=$(status_kb VmHWM)
    rss_anon=$(status_kb RssAnon) rss_file=$(status_kb RssFile) threads=$(status_kb Threads)
    stop_game

    # 2. The pace, traced.
    start_game strace -f --seccomp-bpf -qq -ttt -e trace=clock_nanosleep,nanosleep \
        -e signal=none -o "$scratch/sleeps.log"
    at "$settle"
    f_from=$(now)
    at "$((settle + pace_seconds))"
    f_to=$(now)
    main_thread=$pid
    stop_game

    # The main thread's 50 ms sleeps inside the counted span, and the longest
    # time between two of them. strace starts each line with the thread id and
    # the time; a sleep split by another thread's call keeps its arguments on
    # its first line.
    read -r frames gap < <(awk -v tid="$main_thread" -v from="$f_from" -v to="$f_to" '
        $1 == tid && /tv_sec=0, tv_nsec=50000000}/ && $2 >= from && $2 <= to {
            if (n++ > 0 && $2 - last > gap) gap = $2 - last
            last = $2
        }
        END { printf "%d %.1f\n", n, gap * 1000 }' "$scratch/sleeps.log")

    status=0
    awk -v frames="$frames" -v gap="$gap" -v f_from="$f_from" -v f_to="$f_to" \
        -v t_from="$t_from" -v t_to="$t_to" -v cpu="$((cpu_to - cpu_from))" \
        -v hz="$(getconf CLK_TCK)" -v hwm="$hwm" -v rss_a="$rss_checkpoint" \
        -v rss_b="$rss_end" -v anon="$rss_anon" -v file="$rss_file" \
        -v checkpoint="$checkpoint" -v seconds="$seconds" -v threads="$threads" '
        function verdict(ok) { if (!ok) missed = 1; return ok ? "met" : "MISSED" }
        BEGIN {
            fps = frames / (f_to - f_from)
            span = t_to - t_from
            share = 100 * cpu / hz / span
            growth = (rss_b - rss_a) / 1024
            printf "the title screen, run alone for %d s (measured over %.1f s) and traced for %.1f s\n", seconds, span, f_to - f_from
            printf "  frames per second  %8.2f      target >= 18.5   %s  (%d frames, longest gap %s ms)\n", fps, verdict(fps >= 18.5), frames, gap
            printf "  CPU, one core      %7.2f %%     target < 12 %%    %s  (%d threads)\n", share, verdict(share < 12), threads
            printf "  peak RSS (VmHWM)   %7.1f MB    target < 80 MB   %s\n", hwm / 1024, verdict(hwm / 1024 < 80)
            printf "  RSS at %3d s       %7.1f MB\n", checkpoint, rss_a / 1024
            printf "  RSS at the end     %7.1f MB    (mapped files, the GL driver among them, %.1f MB; anonymous %.1f MB)\n", rss_b / 1024, file / 1024, anon / 1024
            printf "  growth             %+7.2f MB    target < 1 MB    %s\n", growth, verdict(growth < 1)
            exit missed ? 2 : 0
        }' || status=$?
    exit "$status"
fi

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 15)); then
    echo "usage: pace.sh [SECONDS]   (at least 15)" >&2
    exit 1
fi
for tool in strace xvfb-run awk; do
    command -v "$tool" >/dev/null || { echo "pace.sh needs $tool (scripts/install-deps.sh tests)" >&2; exit 1; }
done

"$root/scripts/build.sh" "$root/build"

# The game reads its three sounds from the folder it runs in.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/assets/shot.ogg" "$root/assets/get.ogg" "$root/assets/music.ogg" "$scratch/"

status=0
# In a network namespace of its own, so that only its own X server answers
# the display that xvfb-run picks by lock files (scripts/private_network.sh).
bash "$root/scripts/private_network.sh" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$root/scripts/pace.sh" --measure "$seconds" "$scratch" "$root/build/zelmur" || status=$?
exit "$status"
