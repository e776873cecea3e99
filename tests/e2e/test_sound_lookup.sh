#!/usr/bin/env bash
# Where the installed game finds its sounds, heard through a real output.
# The game is installed into a scratch prefix that is then moved, so it can
# only find its data folder from where the program is. Its music is either
# the game's own or, in the working directory, a 3 kHz tone, which tells the
# two apart in the capture:
#   only in the working directory  (the data folder removed)  the tone
#   only installed                 (started from an empty folder)  the music
#   in both                        the working directory wins: the tone
#   in neither                     silence, and the media library says so
# Usage: test_sound_lookup.sh PATH-TO-BUILT-ZELMUR
set -uo pipefail

source "$(dirname "$0")/installed_game.sh"

if ! cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    fail "cmake --install into a scratch prefix"
    cat "$scratch/install.log"
    finish
fi
# Moved after installing: a relocated prefix must work as well as the first.
installed="$scratch/moved"
mv "$scratch/prefix" "$installed"
# The same install without its data folder.
bare="$scratch/bare"
cp -a "$installed" "$bare"
rm -r "${bare:?}/$data_dir"

empty="$scratch/empty"
mkdir "$empty"
own="$scratch/own-sounds"
mkdir "$own"
cp "$source_dir/assets/shot.ogg" "$source_dir/assets/get.ogg" "$own/"
if ! sox -n -r 44100 -c 1 "$own/music.ogg" synth 3 sine 3000 vol 0.5 2>"$scratch/sox.log"; then
    fail "sox could not write an Ogg Vorbis tone: $(head -c 200 "$scratch/sox.log")"
    finish
fi

# The share of a capture's sound that lies around 3 kHz: near 1 for the
# tone, near 0 for the game's music.
tone_share() {
    awk -v band="$(rms "$1" sinc 2800-3200)" -v all="$(rms "$1")" \
        'BEGIN { if (all > 0) printf "%.3f\n", band / all; else print 0 }'
}

# case_heard NAME PROGRAM FOLDER HEARD: HEARD is tone, music or silence.
case_heard() {
    local name=$1 program=$2 folder=$3 want=$4 dir="$scratch/${1//[^a-z]/-}" status level share heard
    listen "$dir" "$folder" "$program"
    status=$?
    if [[ ! -f $scratch/game.err ]]; then
        fail "$name: the game runs with its sound recorded (status $status)"
        return
    fi
    level=$(rms "$dir/out.wav")
    share=$(tone_share "$dir/out.wav")
    if ! above "${level:-0}" "$AUDIBLE"; then
        heard=silence
    elif above "$share" 0.5; then
        heard=tone
    elif above 0.1 "$share"; then
        heard=music
    else
        heard=unclear
    fi
    echo "     $name: RMS ${level:-?}, share around 3 kHz $share: $heard"
    if [[ $status -eq 0 && $heard == "$want" ]]; then
        pass "$name: the $want is heard and the game quits with status 0"
    else
        fail "$name: the $want is heard and the game quits with status 0 (heard $heard, status $status)"
        cat "$scratch/game.err" 2>/dev/null
    fi
    if [[ $want == silence ]]; then
        if grep -q 'Failed to open sound file' "$scratch/game.err" && grep -q 'music\.ogg' "$scratch/game.err"; then
            pass "$name: the media library reports music.ogg missing"
        else
            fail "$name: the media library reports music.ogg missing"
            cat "$scratch/game.err"
        fi
    else
        check_sounds_found "$name: every sound is found"
    fi
}

case_heard "only in the working directory" "$bare/bin/zelmur" "$own" tone
case_heard "only installed" "$installed/bin/zelmur" "$empty" music
case_heard "in both, the working directory first" "$installed/bin/zelmur" "$own" tone
case_heard "in neither" "$bare/bin/zelmur" "$empty" silence

finish
