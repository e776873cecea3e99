#!/usr/bin/env bash
# Where the game cannot show its window it says why in two lines on stderr
# and ends with status 1: no DISPLAY (a text console; a Wayland session
# without Xwayland), a display that is not there, and an X server without
# OpenGL (GLX). Nothing comes before those lines, although the game has no
# sound device either (the display is checked first), no window is made, and
# no crash leaves a core file, with core dumps on.
# Usage: bash test_cannot_start.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
E2E_TOOLS=(xev)
e2e_setup "$@"
# The display the game is denied: an X server without the GLX extension.
start_x -extension GLX
info "core files are written as: $(cat /proc/sys/kernel/core_pattern)"

dir=$(new_run_dir cannot-start)
sink_no_device_env "$dir"

# An X display number that no server answers: neither one of this root
# (through its files in /tmp) nor one anywhere on this network namespace
# (through its abstract socket, which the game would try first).
free=99
taken=''
while x_display_taken "$free"; do
    taken="$taken :$free"
    free=$((free + 1))
done
info "display without a server: :$free${taken:+ (taken, so passed over:$taken)}"

# name | env(1) words | the two lines the player reads
while IFS='|' read -r name words expected; do
    read -r -a words <<<"$words"
    expected=${expected//\\n/$'\n'}
    expected=${expected//@DISPLAY@/$DISPLAY}
    expected=${expected//@FREE@/:$free}
    windows_watch
    game_run "$dir" 10 "${words[@]}" "${NO_DEVICE_ENV[@]}"
    made=$(windows_made)
    check "$name: exit status 1 (got $GAME_STATUS)" [ "$GAME_STATUS" = 1 ]
    check_output "$name: stderr is exactly the two lines" "$dir/stderr" "$expected"
    check "$name: nothing on stdout" [ ! -s "$dir/stdout" ]
    check "$name: no window made ($made)" [ "$made" = 0 ]
    check_no_core "$name"
    info "$name: $(head -n 1 "$dir/stderr")"
done <<EOF_CASES
no DISPLAY|-u DISPLAY -u WAYLAND_DISPLAY|zelmur: there is no display to open the game's window on (DISPLAY is not set).\nStart the game from a terminal or the menu of a desktop session.
Wayland without Xwayland|-u DISPLAY WAYLAND_DISPLAY=wayland-0|zelmur: this Wayland session offers no X display (DISPLAY is not set).\nThe game needs Xwayland: install the xwayland package or turn it on in the desktop's settings.
DISPLAY set but empty|-u WAYLAND_DISPLAY DISPLAY=|zelmur: there is no display to open the game's window on (DISPLAY is not set).\nStart the game from a terminal or the menu of a desktop session.
no X server at DISPLAY|DISPLAY=:$free|zelmur: cannot open the X display "@FREE@".\nCheck that its X server is running and lets you in, or start the game from a desktop session.
X server without GLX|WAYLAND_DISPLAY=wayland-0|zelmur: the X display "@DISPLAY@" offers no OpenGL (its X server has no GLX).\nRemote and VNC displays often lack it: start the game from a local desktop session.
EOF_CASES

e2e_finish
