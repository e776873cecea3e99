#!/usr/bin/env bash
# Without an audio output device the game runs silent: it stays quiet on
# stderr, does not keep a core busy, loads no sound files and still quits
# cleanly on Escape.
#
# "No device" is made by the output helpers (audio_sink.sh): on SFML 2 a
# backend that does not exist replaces OpenAL Soft's list; on SFML 3 no
# PulseAudio server is reachable and ALSA has no device. The first two runs
# prove that: the capture records the game on its own, and records nothing
# once the no-device setting is added.
# Usage: bash test_no_audio_device.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
start_x

STDERR_LIMIT=4096
CPU_LIMIT=20   # per cent of one core
AUDIBLE=0      # any sound at all, for wait_heard

# short_run NAME [VAR=value...]: window, ~1.5 s at the title, Escape; with
# LISTEN set to a capture, not before the music is in it.
short_run() {
    local name=$1
    shift
    game_start "$dir" "$@"
    if ! game_wait_window; then
        game_why_no_window
        fail "$name: $GAME_WHY"
        return 1
    fi
    sleep 1.5
    [ -n "${LISTEN:-}" ] && wait_heard "$LISTEN"
    game_quit_escape
    check_clean_end "$name"
}

# recorded FILE: the finished capture holds some sound, not only silence.
recorded() {
    sink_capture_done
    [ -e "$1" ] && float_cmp "$(wav_stat "$1" Maximum)" '>' 0
}
nothing_recorded() { ! recorded "$1"; }

# --- The setting really leaves the game without a device ------------------
dir=$(new_run_dir probe-capture)
sink_capture_env "$dir" || e2e_abort "no audio capture"
if LISTEN="$dir/out.wav" short_run "probe, capture only" "${CAPTURE_ENV[@]}"; then
    check "probe: the capture alone records the game" recorded "$dir/out.wav"
fi

dir=$(new_run_dir probe-none)
sink_capture_env "$dir" || e2e_abort "no audio capture"
sink_no_device_env "$dir"
if short_run "probe, capture and no device" "${CAPTURE_ENV[@]}" "${NO_DEVICE_ENV[@]}"; then
    check "probe: with no device nothing is recorded" nothing_recorded "$dir/out.wav"
fi

# --- 10 s without a device: quiet, idle, clean end -------------------------
dir=$(new_run_dir silent-10s)
sink_no_device_env "$dir"
hz=$(getconf CLK_TCK)
game_start_counted "$dir" "${NO_DEVICE_ENV[@]}"
t0=$(now_ms)
if game_wait_window; then
    # Play starts after 2 s, so the cannon's first shots (on the 101st frame
    # of play) ask for sounds that have nowhere to go: the run lasts 10 s, and
    # on a busy machine until 20 frames past the first shot.
    sleep 2
    game_keys_taken space
    wait_frames 120
    while game_alive && [ $(($(now_ms) - t0)) -lt 10000 ]; do sleep 0.1; done
    if game_alive; then
        ticks=$(cpu_ticks "$GAME_PID")
        t1=$(now_ms)
        share=$(awk -v c="$ticks" -v hz="$hz" -v ms=$((t1 - t0)) 'BEGIN { printf "%.1f", 100 * c / hz / (ms / 1000) }')
        info "CPU over the whole run: ${share}% of one core ($ticks ticks in $((t1 - t0)) ms)"
        check "silent run: CPU ${share}% < ${CPU_LIMIT}% of one core" float_cmp "$share" '<' "$CPU_LIMIT"
    else
        fail "silent run: the game ended by itself"
    fi
    game_quit_escape
    check_clean_end "silent run, Escape after 10 s"
    bytes=$(stat -c %s "$dir/stderr")
    info "stderr: $bytes bytes"
    check "silent run: stderr $bytes bytes < $STDERR_LIMIT" [ "$bytes" -lt "$STDERR_LIMIT" ]
else
    game_why_no_window
    fail "silent run: $GAME_WHY"
fi

# --- No sound file is read without a device --------------------------------
# All three files are empty: had the game tried to load them, SFML would say
# "Failed to open sound file" on stderr.
dir=$(new_run_dir no-loading)
for sound in "${E2E_SOUNDS[@]}"; do : >"$dir/$sound"; done
sink_no_device_env "$dir"
no_open_attempt() { ! grep -q 'Failed to open sound file' "$1"; }
if short_run "no loading" "${NO_DEVICE_ENV[@]}"; then
    check "no loading: no attempt to open a sound file without a device" \
        no_open_attempt "$dir/stderr"
fi
e2e_finish
