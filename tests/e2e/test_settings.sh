#!/usr/bin/env bash
# The player's settings in the real game, kept in a config folder of the
# test's own (XDG_CONFIG_HOME):
#   remap     - S on the title opens the settings screen; left and right
#               given to A and D there are written to zelmur/settings at
#               once; in play A and D steer and the arrows do nothing, and
#               so again after a restart, read from the file
#   bad file  - a settings file of random bytes: the game starts, says so in
#               one line on stderr naming the file, and plays with the
#               defaults (the arrows steer); the file is left as it was
#   not files - a folder, a pipe (which must not hold the start) and an
#               empty file in its place: each told in one line, the game plays
#   home      - XDG_CONFIG_HOME empty (as unset): kept in ~/.config/zelmur/settings;
#               the mouse sets a volume on its bar and closes the screen
#   unwritable- XDG_CONFIG_HOME a file: said at the start; the changes are
#               heard, and told once on stderr as not kept; the game plays on
#   effects   - the firing effect recorded (audio_sink.sh) at the effects'
#               100 % and at 50 %, set on the settings screen before play:
#               its loudest sample at 50 % is half that at 100 %, within 10 %
# Usage: bash test_settings.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screenshots.sh"
E2E_TOOLS=(import convert)
e2e_setup "$@"
start_x

AUDIBLE=0.01

# lane_now: the highlighted lane two frames on, once what was sent is taken in.
lane_now() {
    wait_frames 2
    shoot lane
    highlight_lane "$E2E_TMP/lane.png" 800 600
}

# settings_lit SHOT: the brightest pixel where the screen writes "settings"
# (white on black; the title's tunnel is out of sight under the screen).
settings_lit() {
    convert "$E2E_TMP/$1.png" -crop 160x21+160+90 +repage -colorspace gray \
        -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}
settings_shown() { [ "$(settings_lit "$1")" -ge 250 ]; }
# title_shown SHOT: the title's line, in its colour of the frame, is there.
title_shown() { [ "$(title_lit "$1")" -gt 30 ]; }

# start_in DIR [ENV-WORD...]: a counted, silent game keeping its settings in DIR/config.
start_in() {
    local dir=$1
    shift
    game_start_counted "$dir" XDG_CONFIG_HOME="$dir/config" "$@"
    game_wait_window || { game_why_no_window; e2e_abort "$(basename "$dir"): $GAME_WHY"; }
    wait_frames 2
}

# steers KEYS-LEFT KEYS-RIGHT LABEL: in play, the left key moves one lane
# down, the right key one up, and the other two keys named move nothing.
steers() {
    local left=$1 right=$2 unused_left=$3 unused_right=$4 label=$5 start
    start=$(lane_now)
    game_keys "$left"
    check "$label: $left steers one lane down" [ "$(lane_now)" = $(((start + 13) % 14)) ]
    game_keys "$unused_left" "$unused_right"
    check "$label: $unused_left and $unused_right do nothing" [ "$(lane_now)" = $(((start + 13) % 14)) ]
    game_keys "$right" "$right"
    check "$label: $right steers one lane up" [ "$(lane_now)" = $(((start + 1) % 14)) ]
}

# --- Remapped keys, and again after a restart ------------------------------
sink_silent_env || e2e_abort "no audio output"
dir=$(new_run_dir remap)
start_in "$dir" "${SILENT_ENV[@]}"
game_keys_taken s
shoot_until opened settings_shown || fail "remap: S on the title shows no settings screen"
file=$dir/config/zelmur/settings
check "remap: opening the screen writes nothing" [ ! -e "$file" ]
# Left is the first row: Enter waits for its key; then right, the next row.
game_keys_taken Return a Down Return d
check "remap: the file is written at once ($(tr '\n' ';' <"$file" 2>/dev/null))" \
    [ "$(grep -cxE 'left = a|right = d' "$file" 2>/dev/null)" = 2 ]
# A key taken is refused: pause cannot have A, which left has.
game_keys_taken Down Down Return a Escape
check "remap: a key taken is refused (pause stays p)" grep -qx 'pause = p' "$file"
game_keys_taken Escape
# The title's line is back (the screen's veil hides it; the highlight on
# the rim may pass where the screen writes its word).
check "remap: Escape closes the screen, and the game goes on" shoot_until closed title_shown
game_alive || fail "remap: Escape on the screen ended the game"
game_keys_taken space
steers a d Left Right "remapped"
game_quit_escape
check_clean_end "remap"

start_in "$dir" "${SILENT_ENV[@]}"
game_keys_taken space
steers a d Left Right "after a restart"
game_quit_escape
check_clean_end "restart"
check "restart: the settings read, nothing said on stderr" [ ! -s "$dir/stderr" ]

# --- A settings file of random bytes ---------------------------------------
dir=$(new_run_dir bad-file)
mkdir -p "$dir/config/zelmur"
seeded_bytes 45 700 >"$dir/config/zelmur/settings"
before=$(md5sum <"$dir/config/zelmur/settings")
start_in "$dir" "${SILENT_ENV[@]}"
game_keys_taken space
steers Left Right a d "random bytes"
game_quit_escape
check_clean_end "bad file"
said=$(grep -c 'zelmur: ' "$dir/stderr")
info "bad file: stderr says: $(head -c 300 "$dir/stderr")"
check "bad file: one line on stderr ($said)" [ "$said" = 1 ]
check "bad file: the line names the file" grep -q "$dir/config/zelmur/settings" "$dir/stderr"
check "bad file: the file is left as it was" [ "$(md5sum <"$dir/config/zelmur/settings")" = "$before" ]

# --- What is no settings file, and where none can be written --------------
# one_line_about LABEL PATH: the run that just ended said one line, naming PATH.
one_line_about() {
    local said
    said=$(grep -c 'zelmur: ' "$GAME_DIR/stderr")
    check "$1: one line on stderr, naming $(basename "$2") ($(head -c 200 "$GAME_DIR/stderr"))" \
        [ "$said" = 1 -a -n "$(grep -F "$2" "$GAME_DIR/stderr")" ]
}
for kind in folder pipe empty; do
    dir=$(new_run_dir "not-a-file-$kind")
    mkdir -p "$dir/config/zelmur"
    place=$dir/config/zelmur/settings
    case $kind in
        folder) mkdir "$place" ;;
        pipe) mkfifo "$place" ;;
        empty) : >"$place" ;;
    esac
    start_in "$dir" "${SILENT_ENV[@]}"
    game_keys_taken space
    check "$kind: play starts with the defaults ($(lane_now) is a lane)" [ "$(lane_now)" -ge 0 ]
    game_quit_escape
    check_clean_end "$kind"
    one_line_about "$kind" "$place"
done

dir=$(new_run_dir home)
mkdir -p "$dir/home"
# An empty XDG_CONFIG_HOME counts as unset, whatever the test's own environment holds.
game_start_counted "$dir" XDG_CONFIG_HOME= HOME="$dir/home" "${SILENT_ENV[@]}"
game_wait_window || { game_why_no_window; e2e_abort "home: $GAME_WHY"; }
# Music is the sixth row: a tenth down.
game_keys_taken s Down Down Down Down Down Left Escape
# The mouse: a click on the effects' bar (the seventh row, 180 of its 200
# pixels along, at the picture's own size) sets 90 %; one on "done" closes.
game_keys_taken s
game_focus && xdotool mousemove --window "$GAME_WIN" 540 328 click 1 >/dev/null 2>&1 && wait_frames 2
game_focus && xdotool mousemove --window "$GAME_WIN" 170 388 click 1 >/dev/null 2>&1 && wait_frames 2
check "home: a click on done closes the screen, and starts no play" shoot_until clicked title_shown
game_quit_escape
check_clean_end "home"
check "home: with an empty XDG_CONFIG_HOME, kept in ~/.config/zelmur/settings" \
    grep -qx 'music = 90' "$dir/home/.config/zelmur/settings"
check "home: the click on the effects' bar set them to 90 %" \
    grep -qx 'effects = 90' "$dir/home/.config/zelmur/settings"

dir=$(new_run_dir unwritable)
: >"$dir/not-a-folder"
game_start_counted "$dir" XDG_CONFIG_HOME="$dir/not-a-folder" "${SILENT_ENV[@]}"
game_wait_window || { game_why_no_window; e2e_abort "unwritable: $GAME_WHY"; }
game_keys_taken s Down Down Down Down Down Left Left Escape space
check "unwritable: the game plays on" [ "$(lane_now)" -ge 0 ]
game_quit_escape
check_clean_end "unwritable"
# Read at the start, it is no folder either: said once then, and once more at the first change.
check "unwritable: told once at the start, and once for two changes ($(tr '\n' ' ' <"$dir/stderr" | head -c 300))" \
    [ "$(grep -c 'zelmur: the settings in .*not-a-folder/zelmur/settings do not read' "$dir/stderr")" = 1 \
    -a "$(grep -c 'zelmur: the settings are not kept: cannot make .*not-a-folder/zelmur' "$dir/stderr")" = 1 \
    -a "$(grep -c 'zelmur: ' "$dir/stderr")" = 2 ]

# --- The effects at 100 % and at 50 % -------------------------------------
# loudest_shot NAME [half]: the loudest sample of the first shot's 0.4 s, in
# a run with an empty music; `half` sets the effects to 50 % on the
# settings screen before play. Sets LOUDEST.
loudest_shot() {
    local name=$1 first
    LOUDEST=''
    dir=$(new_run_dir "$name")
    : >"$dir/music.ogg"
    sink_capture_env "$dir" || e2e_abort "no audio capture"
    start_in "$dir" "${CAPTURE_ENV[@]}"
    if [ "${2:-}" = half ]; then
        # Effects is the seventh row; five steps of a tenth down.
        game_keys_taken s Down Down Down Down Down Down Left Left Left Left Left Escape
        check "$name: the file keeps effects = 50" grep -qx 'effects = 50' "$dir/config/zelmur/settings"
    fi
    game_keys_taken space
    heard_enough() {
        first=$(first_heard "$dir/out.wav")
        [ -n "$first" ] && float_cmp "$(wav_stat "$dir/out.wav" Length)" '>' \
            "$(awk -v f="$first" 'BEGIN { print f + 0.6 }')" || { sleep 0.1; return 1; }
    }
    wait_until 120 heard_enough
    game_quit_escape
    check_clean_end "$name" "$dir/out.wav"
    [ -n "$first" ] || { fail "$name: no shot heard"; return; }
    LOUDEST=$(sox --ignore-length "$dir/out.wav" -n trim "$(awk -v f="$first" 'BEGIN { print f - 0.1 }')" 0.5 \
        stat 2>&1 | awk '$1 == "Maximum" && $2 == "amplitude:" { print $NF; exit }')
    info "$name: first shot at ${first} s of the capture, loudest sample ${LOUDEST:-?}"
}
loudest_shot effects-100
full=$LOUDEST
loudest_shot effects-50 half
half=$LOUDEST
if [ -n "$full" ] && [ -n "$half" ]; then
    ratio=$(awk -v h="$half" -v f="$full" 'BEGIN { printf "%.3f", h / f }')
    check "effects: at 50 % the shot is half as loud as at 100 % (${half} / ${full} = $ratio)" \
        awk -v r="$ratio" 'BEGIN { exit !(r >= 0.45 && r <= 0.55) }'
fi

e2e_finish
