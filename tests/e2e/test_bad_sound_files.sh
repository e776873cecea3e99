#!/usr/bin/env bash
# Missing, empty, corrupt and cut-short sound files leave the game running
# and quitting cleanly: each case runs ~1.5 s at the title with real audio
# output (audio_sink.sh) and ends on Escape with status 0 (and, where OpenAL
# tells it, the audio device closed). SFML's own complaints ("Failed to open
# sound file ...") are expected on stderr; crash messages are not. While music.ogg is intact
# the music must still be heard, whatever happened to the two effects.
# Usage: bash test_bad_sound_files.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
start_x

AUDIBLE=0.01

# Each case: a name, then what is done to which files (FILE:damage):
#   missing - the file is not there        empty   - 0 bytes
#   random  - 20000 pseudo-random bytes    half    - the first half of the real file
#   garbled - the real file's first 4 KB (the start of its headers), then random bytes
CASES=(
    "all-missing      shot.ogg:missing get.ogg:missing music.ogg:missing"
    "shot-empty       shot.ogg:empty"
    "get-empty        get.ogg:empty"
    "music-empty      music.ogg:empty"
    "shot-random      shot.ogg:random"
    "get-random       get.ogg:random"
    "music-random     music.ogg:random"
    "shot-half        shot.ogg:half"
    "get-half         get.ogg:half"
    "music-half       music.ogg:half"
    "music-garbled    music.ogg:garbled"
    "effects-garbled  shot.ogg:garbled get.ogg:garbled"
)

# damage DIR FILE HOW SEED
damage() {
    local file="$1/$2" size
    case $3 in
        missing) rm -f "$file" ;;
        empty) : >"$file" ;;
        random) seeded_bytes "$4" 20000 >"$file" ;;
        half)
            size=$(stat -c %s "$file")
            head -c $((size / 2)) "$E2E_REPO/assets/$2" >"$file"
            ;;
        garbled)
            { head -c 4096 "$E2E_REPO/assets/$2"; seeded_bytes "$4" 20000; } >"$file"
            ;;
        *) e2e_abort "unknown damage: $3" ;;
    esac
}

seed=1
for entry in "${CASES[@]}"; do
    read -r name changes <<<"$entry"
    dir=$(new_run_dir "$name")
    music_intact=yes
    for change in $changes; do
        damage "$dir" "${change%%:*}" "${change#*:}" "$seed"
        seed=$((seed + 1))
        [ "${change%%:*}" = music.ogg ] && music_intact=no
    done
    sink_capture_env "$dir" || e2e_abort "no audio capture"

    game_start "$dir" "${CAPTURE_ENV[@]}"
    if ! game_wait_window; then
        game_why_no_window
        fail "$name: $GAME_WHY"
        continue
    fi
    sleep 1.5
    # The intact music is in the capture before the game is asked to quit.
    [ "$music_intact" = yes ] && wait_heard "$dir/out.wav"
    if ! game_alive; then
        game_wait_exit 1
        fail "$name: the game ended by itself (status $GAME_STATUS); stderr: $(crash_lines "$dir/stderr")"
        continue
    fi
    game_quit_escape
    check_clean_end "$name" "$dir/out.wav"

    rms=$(wav_stat "$dir/out.wav" RMS)
    complaint=$(grep -m 1 -i 'fail\|error' "$dir/stderr")
    info "music RMS ${rms:-?}; stderr $(grep -c . "$dir/stderr") lines${complaint:+, e.g. $complaint}"
    if [ "$music_intact" = yes ]; then
        check "$name: the intact music is still heard (RMS ${rms:-?} > $AUDIBLE)" \
            float_cmp "${rms:-0}" '>' "$AUDIBLE"
    fi
done
e2e_finish
