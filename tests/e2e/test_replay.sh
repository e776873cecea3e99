#!/usr/bin/env bash
# Watching a kept game with --replay FILE:
#   refused   - a FILE that is missing, a folder, empty, not a replay, cut
#               short, endless (/dev/zero) or a pipe of something else:
#               status 2; a replay whose digest was changed: status 1; each
#               with one line on stderr, and no window
#   pictures  - a game played with xdotool and kept (the stills build holds
#               at given frames of rules, so the same frame is looked at in
#               play and in its replay): its replay shows the same picture at
#               those frames, but for the word "replay" at the bottom, though
#               the watcher presses the steering keys and Space meanwhile
#   fast      - F: four frames of rules to each picture shown, counted
#   the end   - the last picture stays, without "paused", until Escape,
#               which ends with status 0
#   sound     - the music is heard; P holds the picture with "paused" over it
#               and the music falls silent; P again and both go on; M
#               silences it, M again and it is heard
#   effects   - with no music, the recorded game's first shot is heard, the
#               replay four times as fast
# About 35 s.
# Usage: bash test_replay.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert compare)
e2e_setup "$@"
source "$(dirname "$0")/replays.sh"
start_x
sink_silent_env || e2e_abort "no audio output"

AUDIBLE=0.01   # RMS of the real music is about 0.1
SILENT=0.001
HOLDS="10 30 60 90"   # frames of rules at which both runs are looked at
LAST=200              # the frame of play at which the player quits
# Where "replay" is written: the bottom's middle, and only there; and the
# line of the replay's progress, along the bottom.
LABEL_BOX='300,560 500,599'
PROGRESS_BOX='0,596 799,599'

# masked SHOT: the screenshot without the label's box and the progress line.
masked() {
    convert "$E2E_TMP/$1.png" -fill black -draw "rectangle $LABEL_BOX" -draw "rectangle $PROGRESS_BOX" \
        "$E2E_TMP/$1-masked.png"
}

# label_yellow SHOT: yellow pixels in the label's box: red, green and the
# lack of blue all above 70 %. (Counted from the channels' minimum, as lib.sh
# reads colours, and the last line taken: Debian 13's ImageMagick printed a
# word before the count for an -fx that tested each pixel.)
label_yellow() {
    convert "$E2E_TMP/$1.png" -crop 200x40+300+560 +repage -channel B -negate +channel \
        -channel RGB -separate -evaluate-sequence min -threshold 70% \
        -format '%[fx:int(w*h*mean+0.5)]\n' info: 2>/dev/null | tail -n 1
}

# --- A game played and kept, looked at at the held frames -------------------
dir=$(new_run_dir recorded)
mkdir "$dir/games" "$dir/signals"
game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_HOLD="$HOLDS $LAST" \
    -- --record games
game_wait_window || { game_why_no_window; e2e_abort "recorded: $GAME_WHY"; }
for frame in $HOLDS $LAST; do
    held "$dir/signals" "$frame" || e2e_abort "recorded: never held at frame $frame"
    shoot "played-$frame"
    case $frame in
        10) game_keys space ;;
        30) game_keys Right Right ;;
        60) game_keys Left ;;
        "$LAST") game_keys Escape ;;
    esac
    go_on "$dir/signals" "$frame"
done
game_wait_exit
check_clean_end "recorded"
kept=$(kept_files "$dir/games")
[ "$(echo "$kept" | grep -c .)" = 1 ] || e2e_abort "recorded: not one kept game but: ${kept:-none}"
replay="$dir/games/$kept"
info "kept: $kept, $(stat -c %s "$replay") bytes"

# --- Refused before any window ----------------------------------------------
dir=$(new_run_dir refused)
: >"$dir/empty.zlmr"
echo hello >"$dir/text.zlmr"
head -c -1 "$replay" >"$dir/short.zlmr"
cp "$replay" "$dir/damaged.zlmr"
size=$(stat -c %s "$replay")
last=$(od -An -tu1 -j $((size - 1)) "$replay" | tr -d ' ')
printf "\\x$(printf %02x $((last ^ 1)))" | dd of="$dir/damaged.zlmr" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null
mkfifo "$dir/pipe"
windows_watch
# file; status; the reason after "zelmur: cannot watch FILE: "
while IFS=';' read -r file status reason; do
    if [ "$file" = "$dir/pipe" ]; then
        echo hello >"$dir/pipe" &
        track_pid $!
    fi
    label=${file#"$dir"/}
    label=${label:-a folder}
    game_run "$dir" 20 "${SILENT_ENV[@]}" -- --replay "$file"
    check "$label: status $status (got $GAME_STATUS)" [ "$GAME_STATUS" = "$status" ]
    check_output "$label: says why" "$dir/stderr" "zelmur: cannot watch $file: $reason"
done <<EOF_CASES
$dir/missing.zlmr;2;No such file or directory
$dir/;2;it is a folder
$dir/empty.zlmr;2;the replay is empty
$dir/text.zlmr;2;this is not a zelmur replay
$dir/short.zlmr;2;the replay is cut short: its digest is missing
/dev/zero;2;it is larger than any replay (3456064 bytes at most)
$dir/pipe;2;this is not a zelmur replay
$dir/damaged.zlmr;1;the replay does not reach its own digest
EOF_CASES
made=$(windows_made)
check "refused: no window made ($made)" [ "$made" = 0 ]

# --- The replay: the same pictures, F, the end ------------------------------
dir=$(new_run_dir watched)
mkdir "$dir/signals"
game_launch "$dir" "$STILLS" "${SILENT_ENV[@]}" STILLS_DIR="$dir/signals" STILLS_HOLD="$HOLDS" \
    STILLS_COUNT=1 -- --replay "$replay"
game_wait_window || { game_why_no_window; e2e_abort "watched: $GAME_WHY"; }
for frame in $HOLDS; do
    held "$dir/signals" "$frame" || e2e_abort "watched: never held at frame $frame"
    shoot "watched-$frame"
    case $frame in
        # The watcher steers, and presses Space: the replay holds the input.
        30) game_keys Left Left space Right ;;
        60) normal_from=$(now_ms) ;;
        90)
            normal_ms=$(($(now_ms) - normal_from))
            read -r shown_at_90 _ <"$dir/signals/count"
            game_keys f
            ;;
    esac
    go_on "$dir/signals" "$frame"
done
# F from frame 90: once it has been taken in (the frames go on four at a
# time), every picture shown is four frames of rules on, the last up to four.
total=$(replay_frames "$replay")
fast_seen() {
    local shown played
    read -r shown played <"$dir/signals/count" 2>/dev/null
    [ -n "$shown" ] && [ $((played - 90)) -gt $((2 * (shown - shown_at_90))) ]
}
# At most two minutes each: a replay that never goes fast, or never reaches its
# end, holds its last picture for ever.
wait_until 120 fast_seen
read -r shown_from played_from <"$dir/signals/count"
fast_from=$(now_ms)
all_played() { [ "$(played_frames "$dir/signals")" = "$total" ]; }
wait_until 120 all_played
fast_ms=$(($(now_ms) - fast_from))
read -r shown_to played_to <"$dir/signals/count"
pictures=$((shown_to - shown_from))
frames=$((played_to - played_from))
info "normal: 30 frames in $normal_ms ms; fast: $frames frames in $pictures pictures, $fast_ms ms (the replay: $total frames)"
check "F: four frames of rules to a picture ($frames frames in $pictures pictures)" \
    [ "$frames" -gt 40 -a "$pictures" -eq $(((frames + 3) / 4)) ]
for frame in $HOLDS; do
    masked "played-$frame"
    masked "watched-$frame"
    differing=$(pixels_differing "played-$frame-masked" "watched-$frame-masked")
    check "frame $frame: the replay's picture is the game's (${differing:-?} pixels differ)" \
        [ "${differing:-1}" -eq 0 ]
    yellow_played=$(label_yellow "played-$frame")
    yellow_watched=$(label_yellow "watched-$frame")
    check "frame $frame: \"replay\" at the bottom in the replay alone (${yellow_watched:-?} yellow pixels, ${yellow_played:-?} in play)" \
        [ "${yellow_watched:-0}" -gt 100 -a "${yellow_played:-1}" -eq 0 ]
done

sleep 0.3
two_shots ended
check "the end: the last picture stays (${CHANGED:-?} pixels changed in 1 s)" [ "${CHANGED:-1}" -eq 0 ]
check "the end: no \"paused\" over it (${WHITE:-?} white pixels)" [ "${WHITE:-99}" -lt 20 ]
check "the end: still there, until Escape" game_alive
game_quit_escape
check_clean_end "watched"

# --- Sound, and P --------------------------------------------------------------
dir=$(new_run_dir sound)
sink_server_capture_env "$dir" || e2e_abort "no audio capture"
game_start_counted "$dir" "${CAPTURE_ENV[@]}" -- --replay "$replay"
if game_wait_window; then
    sleep 1.5
    game_keys p
    # The pause is timed from the picture that shows it, which comes after the
    # game has taken P in: the music falls silent from then on.
    shoot_until paused-now paused_shown
    paused_at=$(now_ms)
    two_shots paused
    check "P: the picture holds (${CHANGED:-?} pixels changed in 1 s)" [ "${CHANGED:-1}" -eq 0 ]
    check "P: \"paused\" at the centre (${WHITE:-?} white pixels)" [ "${WHITE:-0}" -ge 40 ]
    sleep 2.5
    game_keys p
    paused_ms=$(($(now_ms) - paused_at))
    # Frames again once P is taken in; none while the replay stays paused.
    wait_frames 2
    two_shots resumed 20
    check "P again: the picture moves (${CHANGED:-?} pixels changed in 20 frames)" [ "${CHANGED:-0}" -gt 100 ]
    check "P again: \"paused\" is gone (${WHITE:-?} white pixels)" [ "${WHITE:-99}" -lt 20 ]
    # Each M is taken in before the time it is given runs.
    game_keys_taken m
    sleep 2.5
    game_keys_taken m
    sleep 1.5
    game_quit_escape
    sink_capture_done
    check_clean_end "sound"
    paused_s=$(awk -v ms="$paused_ms" 'BEGIN { printf "%.1f", ms / 1000 }')
    read -r stretch quiet before after <<<"$(silent_stretch "$dir/out.wav" "$SILENT")"
    info "capture: $(wav_stat "$dir/out.wav" Length) s, paused $paused_s s; its longest silence ${stretch:-?} s at RMS ${quiet:-?}; RMS ${before:-?} before it, ${after:-?} after"
    check "the music is heard (RMS ${before:-?} > $AUDIBLE)" float_cmp "${before:-0}" '>' "$AUDIBLE"
    check "P: the music falls silent (${stretch:-?} s of RMS ${quiet:-?} in a pause of $paused_s s)" \
        float_cmp "${stretch:-0}" '>' "$(awk -v p="$paused_s" 'BEGIN { print p - 2 }')"
    check "P again: the music is heard again (RMS ${after:-?} > $AUDIBLE)" float_cmp "${after:-0}" '>' "$AUDIBLE"
    # Music, silent (P), music, silent (M), music: the stretches of a second
    # or more of silence between music.
    heard=$(rms_windows "$dir/out.wav" | awk -v silent="$SILENT" -v audible="$AUDIBLE" '
        $1 > audible { if (quiet >= 10 && loud) { n++; printf "%.1f s, ", quiet / 10 } quiet = 0; loud = 1; next }
        $1 < silent { quiet++ }
        END { printf "%d", n }')
    check "M: silent, and the music again after M (silences between music: $heard)" \
        [ "${heard##* }" = 2 ]
else
    game_why_no_window
    fail "sound: $GAME_WHY"
fi

# --- The recorded game's own effects, fast ------------------------------------
dir=$(new_run_dir effects)
: >"$dir/music.ogg"
sink_capture_env "$dir" || e2e_abort "no audio capture"
game_launch "$dir" "$ZELMUR" "${CAPTURE_ENV[@]}" -- --replay "$replay"
if game_wait_window; then
    game_keys f
    wait_heard "$dir/out.wav"
    check "effects: the recorded game's shot is heard (peak ${PEAK:-?}${HEARD_MS:+, $HEARD_MS ms after F})" \
        [ -n "$HEARD_MS" ]
    game_quit_escape
    check_clean_end "effects" "$dir/out.wav"
else
    game_why_no_window
    fail "effects: $GAME_WHY"
fi

e2e_finish
