#!/usr/bin/env bash
# The command line: --help prints the usage on stdout and --version the
# version, both with status 0; any other argument is named on stderr with a
# pointer to --help, status 2. None of them makes a window, connects to the
# X server or a sound server, or opens anything but the program's libraries,
# and none leaves a core file, with core dumps on.
# Usage: bash test_command_line.sh PATH-TO-ZELMUR
source "$(dirname "$0")/lib.sh"
E2E_TOOLS=(xev strace)
e2e_setup "$@"
start_x

version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\).*/\1/p' "$E2E_REPO/CMakeLists.txt")
installed=$(realpath -m "$(dirname "$ZELMUR")/../share/games/zelmur")
dir=$(new_run_dir command-line)
# On SFML 2, OpenAL's wave writer makes its file when the sound device
# opens; on SFML 3 the trace below would show the sound server's connection.
CAPTURE_ENV=()
if ! sink_uses_pulse; then sink_capture_env "$dir" || e2e_abort "no audio capture"; fi

# touched TRACE: what the run did besides loading its libraries: every
# connection and every file opened that is not a shared library.
touched() {
    grep -E '^[0-9]+ +(socket|connect|openat)\(' "$1" |
        grep -vE 'openat\(.*"[^"]*(\.so(\.[0-9]+)*|ld\.so\.cache|/locale[^"]*)"' | head -n 5
}

# argument; status; expected stdout (for --help, its first line); expected stderr
while IFS=';' read -r argument status want_out want_err; do
    want_err=${want_err//\\n/$'\n'}
    windows_watch
    game_run "$dir" 10 "${CAPTURE_ENV[@]}" -- "$argument"
    made=$(windows_made)
    check "$argument: exit status $status (got $GAME_STATUS)" [ "$GAME_STATUS" = "$status" ]
    if [ "$argument" = --help ]; then
        check "$argument: usage first: \"$(head -n 1 "$dir/stdout")\"" \
            [ "$(head -n 1 "$dir/stdout")" = "$want_out" ]
        check "$argument: names the installed sound folder $installed" \
            grep -qF "or else from $installed." "$dir/stdout"
        check "$argument: names the controls and the exit statuses" \
            grep -qE '^Exit status: 0 when the player quits; 1 when' "$dir/stdout"
        info "$argument: $(wc -l <"$dir/stdout") lines, the longest $(awk '{ if (length > n) n = length } END { print n }' "$dir/stdout") characters"
    else
        check_output "$argument: stdout is exactly \"$want_out\"" "$dir/stdout" "$want_out"
    fi
    check_output "$argument: stderr is exactly as expected" "$dir/stderr" "$want_err"
    check "$argument: no window made ($made)" [ "$made" = 0 ]
    check_no_core "$argument"

    strace -f -qq -o "$dir/trace" -e trace=socket,connect,openat "$ZELMUR" "$argument" \
        </dev/null >/dev/null 2>&1
    what=$(touched "$dir/trace")
    check "$argument: connects to nothing and opens only its libraries${what:+ (did: $what)}" \
        [ -z "$what" ]
done <<EOF_CASES
--help;0;Usage: zelmur [--record DIR | --replay FILE | --help | --version];
--version;0;zelmur $version;
--bogus;2;;zelmur: unknown argument '--bogus'\nTry 'zelmur --help'.
-h;2;;zelmur: unknown argument '-h'\nTry 'zelmur --help'.
EOF_CASES

if ! sink_uses_pulse; then
    check "the sound device was never opened (no capture file)" [ ! -e "$dir/out.wav" ]
fi
e2e_finish
