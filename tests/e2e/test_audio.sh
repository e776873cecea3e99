#!/usr/bin/env bash
# The game's sound really reaches the audio output. A recorded output
# (audio_sink.sh) stands in for the sound card and records everything the
# game plays:
#   music    - the real files, ~4 s at the title: the music is clearly audible
#   silent   - music.ogg empty (0 bytes): the same run records near silence,
#              which shows that the measure tells music from no music
#   effects  - music.ogg empty, Space starts play: the cannon's first shot is
#              heard (it fires about 100 frames after the start)
#   loop     - music.ogg a 1 s tone made with sox: it is still heard well
#              after its first second, so the music loops
# Usage: bash test_audio.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
start_x

AUDIBLE=0.01   # RMS of the real music is about 0.1; a silent capture is 0
SILENT=0.001

# capture NAME SECONDS [empty-music]: a title-screen run of about SECONDS,
# quit with Escape (with its music, not before the music is in the capture);
# sets $dir to the run's folder (capture in $dir/out.wav).
capture() {
    local name=$1 seconds=$2
    dir=$(new_run_dir "$name")
    [ "${3:-}" = empty-music ] && : >"$dir/music.ogg"
    sink_capture_env "$dir" || e2e_abort "no audio capture"
    game_start "$dir" "${CAPTURE_ENV[@]}"
    if ! game_wait_window; then
        game_why_no_window
        fail "$name: $GAME_WHY"
        return 1
    fi
    sleep "$seconds"
    [ "${3:-}" = empty-music ] || wait_heard "$dir/out.wav"
    game_quit_escape
    check_clean_end "$name" "$dir/out.wav"
}

# --- Music, then the silent control ---------------------------------------
music_rms=''
if capture music 4; then
    music_rms=$(wav_stat "$dir/out.wav" RMS)
    length=$(wav_stat "$dir/out.wav" Length)
    info "music capture: ${length:-?} s, RMS ${music_rms:-?}"
    check "music: the capture covers the run (${length:-?} s >= 3 s)" float_cmp "${length:-0}" '>' 3
    check "music: clearly audible (RMS ${music_rms:-?} > $AUDIBLE)" float_cmp "${music_rms:-0}" '>' "$AUDIBLE"
fi

if capture silent 4 empty-music; then
    silent_rms=$(wav_stat "$dir/out.wav" RMS)
    length=$(wav_stat "$dir/out.wav" Length)
    info "capture with an empty music.ogg: ${length:-?} s, RMS ${silent_rms:-?}"
    check "silent: the capture covers the run (${length:-?} s >= 3 s)" float_cmp "${length:-0}" '>' 3
    check "silent: near silence without music (RMS ${silent_rms:-?} < $SILENT)" \
        float_cmp "${silent_rms:-1}" '<' "$SILENT"
    if [ -n "$music_rms" ] && [ -n "$silent_rms" ]; then
        check "the music capture is far louder than the silent one (${music_rms} vs ${silent_rms})" \
            float_cmp "$music_rms" '>' "$(awk -v s="$silent_rms" -v f="$AUDIBLE" 'BEGIN { print (10 * s > f ? 10 * s : f) }')"
    fi
fi

# --- Effects: the first shot of a game is heard ---------------------------
dir=$(new_run_dir effects)
: >"$dir/music.ogg"
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start "$dir" "${CAPTURE_ENV[@]}"
if game_wait_window; then
    game_keys space
    if wait_heard "$dir/out.wav"; then
        pass "effects: a shot is heard once play has started (peak $PEAK)"
        info "first sound ${HEARD_MS} ms after Space"
    else
        fail "effects: nothing heard in two minutes of play (peak ${PEAK:-?})"
    fi
    sleep 0.5
    game_quit_escape
    check_clean_end effects "$dir/out.wav"
else
    game_why_no_window
    fail "effects: $GAME_WHY"
fi

# --- Loop: a 1 s music is heard long after its first second ---------------
dir=$(new_run_dir loop)
if ! sox -n -r 44100 -c 1 "$dir/music.ogg" synth 1 sine 440 vol 0.5 2>"$dir/sox.log"; then
    fail "loop: sox could not write an Ogg Vorbis tone: $(head -c 200 "$dir/sox.log")"
    e2e_finish
fi
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_start "$dir" "${CAPTURE_ENV[@]}"
if game_wait_window; then
    # The music starts once the window shows; the capture began earlier, when
    # the audio device opened. Listened to from 1.5 s to 2.5 s after the
    # capture's first sound, once the capture reaches 3 s after it.
    from=''
    heard_long_enough() {
        local first
        first=$(first_heard "$dir/out.wav")
        [ -n "$first" ] && from=$(awk -v f="$first" 'BEGIN { print f + 1.5 }') &&
            float_cmp "$(wav_stat "$dir/out.wav" Length)" '>' "$(awk -v f="$first" 'BEGIN { print f + 3 }')" ||
            { sleep 0.25; return 1; }
    }
    wait_until 120 heard_long_enough
    game_quit_escape
    check_clean_end loop "$dir/out.wav"
    rms=$(sox "$dir/out.wav" -n trim "${from:-0}" 1 stat 2>&1 | awk '$1 == "RMS" { print $NF; exit }')
    info "loop: RMS from ${from} s to $(awk -v f="$from" 'BEGIN { print f + 1 }') s of the capture: ${rms:-?}"
    check "loop: the 1 s music is still heard after its first pass (RMS ${rms:-?} > $AUDIBLE)" \
        float_cmp "${rms:-0}" '>' "$AUDIBLE"
else
    game_why_no_window
    fail "loop: $GAME_WHY"
fi
e2e_finish
