#!/usr/bin/env bash
# M turns the real game's sound off and on again, as heard through a
# recorded output (audio_sink.sh):
#   mute      - M during play: the capture falls silent, music and firing
#               effects alike, while the game plays on (the picture moves,
#               no "paused"); M again and the music is heard again
#   place     - the music waits where it was: a music of 3 s of tone and 9 s
#               of silence, muted 1 s into its tone for 5 s, is heard again
#               at once (had it run on while muted, it would be in its
#               silence)
#   game over - a game lost while muted starts its music from the beginning
#               when the sound comes back: the same music, muted in its
#               silence, is heard at once after M
# Usage: bash test_mute.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert compare)
e2e_setup "$@"
start_x

AUDIBLE=0.01   # RMS of the real music is about 0.1; the tone's about 0.3
SILENT=0.001

# tone_music DIR: music.ogg in DIR becomes 3 s of a loud tone and 9 s of silence.
tone_music() {
    sox -n -r 44100 -c 1 "$1/music.ogg" synth 3 sine 440 vol 0.5 pad 0 9 2>"$1/sox.log" && return 0
    fail "sox could not write the tone music: $(head -c 200 "$1/sox.log")"
    return 1
}

# run_with_capture NAME [tone]: a counted game in a fresh folder, its sound
# recorded into $dir/out.wav; false (with a failure) if its window never showed.
run_with_capture() {
    dir=$(new_run_dir "$1")
    [ "${2:-}" = tone ] && { tone_music "$dir" || return 1; }
    sink_server_capture_env "$dir" || e2e_abort "no audio capture"
    game_start_counted "$dir" "${CAPTURE_ENV[@]}"
    game_wait_window && return 0
    game_why_no_window
    fail "$1: $GAME_WHY"
    return 1
}

# mute_key: M, taken in; MUTED_AT is the moment it has been (the sound is off
# from a moment before).
mute_key() {
    game_keys_taken m
    MUTED_AT=$(now_ms)
}

# unmute_key: M again; MUTED_S is how long the sound was off at least: from
# the first M taken in to this one sent. Returns once it is taken in.
unmute_key() {
    game_keys m
    MUTED_S=$(seconds_since "$MUTED_AT")
    wait_frames 2
}

seconds_since() { awk -v ms="$(($(now_ms) - $1))" 'BEGIN { printf "%.1f", ms / 1000 }'; }

# heard_after_silence LABEL SECONDS: the capture (done) holds a silent
# stretch of about SECONDS, the sound muted, with sound before and after it.
heard_after_silence() {
    local label=$1 muted_s=$2 stretch quiet before after
    read -r stretch quiet before after <<<"$(silent_stretch "$dir/out.wav" "$SILENT")"
    info "$label: capture of $(wav_stat "$dir/out.wav" Length) s, muted for $muted_s s; its longest silence ${stretch:-?} s at RMS ${quiet:-?}; RMS ${before:-?} before it, ${after:-?} after"
    check "$label: silent while muted (${stretch:-?} s of RMS ${quiet:-?} < $SILENT in $muted_s s muted)" \
        float_cmp "${stretch:-0}" '>' "$(awk -v m="$muted_s" 'BEGIN { print m - 1.5 }')"
    check "$label: heard before M (RMS ${before:-?} > $AUDIBLE)" float_cmp "${before:-0}" '>' "$AUDIBLE"
    check "$label: heard again after the second M (RMS ${after:-?} > $AUDIBLE)" \
        float_cmp "${after:-0}" '>' "$AUDIBLE"
}

# --- M during play: silence, the game going on, and M again ----------------
if run_with_capture mute; then
    game_keys_taken space
    wait_frames 40
    mute_key
    # The first shot is fired on the 101st frame of play: muted, it is not
    # heard either. The sound stays off until 120 frames after M, past it.
    wait_frames 20
    two_shots muted 20
    check "muted: the game plays on (${CHANGED:-?} pixels changed in 20 frames)" [ "${CHANGED:-0}" -gt 100 ]
    check "muted: no \"paused\" (${WHITE:-?} white pixels at the centre)" [ "${WHITE:-99}" -lt 20 ]
    wait_frames 80
    unmute_key
    sleep 3
    game_quit_escape
    sink_capture_done
    check_clean_end "mute"
    heard_after_silence "mute" "$MUTED_S"
fi

# --- The music waits where it was -----------------------------------------
if run_with_capture place tone; then
    sleep 1
    mute_key
    sleep 5
    unmute_key
    sleep 1.5
    game_quit_escape
    sink_capture_done
    check_clean_end "place"
    heard_after_silence "place (the tone goes on where it stopped)" "$MUTED_S"
fi

# --- A game lost while muted: its music starts again from the beginning -----
if run_with_capture gameover tone; then
    # Past the tone, into the music's silence, then play and M.
    sleep 3.5
    game_keys_taken space m
    MUTED_AT=$(now_ms)
    wait_for_title
    check "game over: a game without input ends while muted (after ${LOST:-more than 300} s)" [ -n "$LOST" ]
    sleep 1
    unmute_key
    sleep 2
    game_quit_escape
    sink_capture_done
    check_clean_end "game over"
    # The silence began with the music's own, half a second before M.
    heard_after_silence "game over (the tone from the beginning)" "$MUTED_S"
fi

e2e_finish
