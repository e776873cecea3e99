# Real audio outputs for the end-to-end tests, whichever SFML the game was
# built with (ZELMUR_SFML_MAJOR, set by CTest; 2 unless told).
#
# SFML 2 plays through OpenAL Soft: its wave writer records into a file from
# the moment the game opens the device, its `null` backend discards, and
# naming a backend that does not exist leaves the game without a device.
#
# SFML 3 plays through its own engine, which finds PulseAudio first. A private
# PulseAudio server is the output: for a capture, its pipe sink, clocked by
# the system clock, streams into sox, which writes the capture as it comes
# (from the moment the capture is set up, silence included; the pipe holds
# five seconds of it); for a silent output, a null sink. No reachable server and an ALSA configuration without
# devices leave the game without a device.
#
# Sourced; needs SINK_TMP (a scratch folder) and track_pid/untrack_pid/stop_pid.
# Each helper sets an array of VAR=value words for the game's environment.

SINK_SFML_MAJOR=${ZELMUR_SFML_MAJOR:-2}
SINK_SERVER_PID=''     # the silent output's server
SINK_SOCKET=''
SINK_CAPTURE_PID=''    # the capture's server
SINK_RECORDER_PID=''   # sox, writing the capture
SINK_FIFO=''           # the pipe from the capture's server to sox
SINK_HOLDER_PID=''     # holds the pipe open, at its larger size
SINK_RUNS=0

sink_uses_pulse() { [ "$SINK_SFML_MAJOR" -ge 3 ]; }

# sink_start_server MODULE-ARGUMENTS...: a PulseAudio server of its own with
# those modules, in a folder of its own; sets SINK_STARTED_PID and
# SINK_STARTED_SOCKET, or returns non-zero if it does not start.
sink_start_server() {
    local dir i
    SINK_RUNS=$((SINK_RUNS + 1))
    dir="$SINK_TMP/pulse-$SINK_RUNS"
    mkdir -p "$dir/home" "$dir/run"
    SINK_STARTED_SOCKET="$dir/run/native"
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" PULSE_RUNTIME_PATH="$dir/run" \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --system=no \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$SINK_STARTED_SOCKET" \
        --load="$*" --log-target="file:$dir/server.log" </dev/null >/dev/null 2>&1 &
    SINK_STARTED_PID=$!
    track_pid "$SINK_STARTED_PID"
    # Ready once its sink is there: a server can start with a module that
    # failed. A busy machine may take many seconds.
    for i in $(seq 1 1200); do
        PULSE_SERVER="unix:$SINK_STARTED_SOCKET" pactl list short sinks 2>/dev/null |
            grep -q zelmur && return 0
        kill -0 "$SINK_STARTED_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "PulseAudio did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null)" >&2
    return 1
}

# sink_capture_env DIR: CAPTURE_ENV sends the game's sound to DIR/out.wav.
sink_capture_env() {
    if sink_uses_pulse; then
        sink_server_capture_env "$1"
    else
        sink_capture_done
        printf '[general]\ndrivers = wave\n[wave]\nfile = %s/out.wav\n' "$1" >"$1/alsoft.conf"
        CAPTURE_ENV=(ALSOFT_CONF="$1/alsoft.conf")
    fi
}

# sink_server_capture_env DIR: CAPTURE_ENV sends the game's sound through a
# PulseAudio server into DIR/out.wav, whichever SFML: OpenAL Soft too plays
# through PulseAudio then. Where the game stops its output altogether, the
# server goes on recording silence, which OpenAL's wave writer cannot do.
sink_server_capture_env() {
    local fifo="$1/pipe-sink"
    sink_capture_done
    SINK_FIFO=$fifo
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    sink_hold_pipe "$fifo" "$1/pipe-held"
    sox -q -t raw -r 48000 -e signed -b 16 -c 2 "$fifo" "$1/out.wav" \
        </dev/null >/dev/null 2>"$1/recorder.log" &
    SINK_RECORDER_PID=$!
    track_pid "$SINK_RECORDER_PID"
    sink_start_server module-pipe-sink sink_name=zelmur "file=$fifo" format=s16le rate=48000 \
        channels=2 use_system_clock_for_timing=yes || return 1
    SINK_CAPTURE_PID=$SINK_STARTED_PID
    CAPTURE_ENV=(PULSE_SERVER="unix:$SINK_STARTED_SOCKET")
    if ! sink_uses_pulse; then
        : >"$1/empty.conf"
        CAPTURE_ENV+=(ALSOFT_DRIVERS=pulse ALSOFT_CONF="$1/empty.conf")
    fi
}

# sink_hold_pipe FIFO NOTE: the pipe, opened both ways and held, takes a
# mebibyte (5.5 s of the capture) instead of a pipe's 64 KiB (0.34 s): the
# server's clock goes on where sox has not read the pipe, and drops what does
# not fit, and on a busy machine sox or the server itself can wait longer
# than 0.34 s for a core (a capture lost 36 of 64 s so). NOTE says when it
# is held.
sink_hold_pipe() {
    local started=$SECONDS
    perl -e 'open(my $pipe, "+<", $ARGV[0]) or die "$ARGV[0]: $!\n";
             fcntl($pipe, 1031, 1 << 20) or die "F_SETPIPE_SZ: $!\n";  # F_SETPIPE_SZ
             open(my $note, ">", $ARGV[1]) or die; print $note "held\n"; close $note;
             sleep' "$1" "$2" 2>>"$2.log" &
    SINK_HOLDER_PID=$!
    track_pid "$SINK_HOLDER_PID"
    # Held at once; a busy machine may take a few seconds to start perl.
    while [ $((SECONDS - started)) -lt 60 ]; do
        [ -s "$2" ] && return 0
        kill -0 "$SINK_HOLDER_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "the capture's pipe keeps its default size: $(head -c 200 "$2.log" 2>/dev/null)" >&2
    return 0
}

# sink_capture_done: ends the recording, so the capture is complete on disk:
# the server stops and the pipe's holder lets go, which closes the pipe, and
# sox writes the last of it. The wave writer completes its file when the game
# closes its device.
sink_capture_done() {
    if [ -n "$SINK_CAPTURE_PID" ]; then
        stop_pid "$SINK_CAPTURE_PID"
        SINK_CAPTURE_PID=''
    fi
    if [ -n "$SINK_HOLDER_PID" ]; then
        stop_pid "$SINK_HOLDER_PID"
        SINK_HOLDER_PID=''
    fi
    if [ -n "$SINK_RECORDER_PID" ]; then
        # If no server ever opened the pipe, sox still waits to open it;
        # opening and closing it here lets sox end.
        [ -p "$SINK_FIFO" ] && : <>"$SINK_FIFO"
        wait "$SINK_RECORDER_PID" 2>/dev/null
        untrack_pid "$SINK_RECORDER_PID"
        SINK_RECORDER_PID=''
    fi
    return 0
}

# sink_silent_env: SILENT_ENV gives the game a real output that discards.
sink_silent_env() {
    if sink_uses_pulse; then
        if [ -z "$SINK_SERVER_PID" ]; then
            sink_start_server module-null-sink sink_name=zelmur rate=48000 channels=2 || return 1
            SINK_SERVER_PID=$SINK_STARTED_PID
            SINK_SOCKET=$SINK_STARTED_SOCKET
        fi
        SILENT_ENV=(PULSE_SERVER="unix:$SINK_SOCKET")
    else
        SILENT_ENV=(ALSOFT_DRIVERS=null)
    fi
}

# sink_no_device_env DIR: NO_DEVICE_ENV leaves the game without any output.
sink_no_device_env() {
    if sink_uses_pulse; then
        # No server at that address, and an ALSA configuration with no device.
        : >"$1/empty-alsa.conf"
        NO_DEVICE_ENV=(PULSE_SERVER="unix:$1/no-such-server" ALSA_CONFIG_PATH="$1/empty-alsa.conf")
    else
        # A backend that does not exist replaces OpenAL Soft's list, and an
        # empty configuration names no other.
        : >"$1/empty.conf"
        NO_DEVICE_ENV=(ALSOFT_DRIVERS=zelmur-no-such-backend ALSOFT_CONF="$1/empty.conf")
    fi
}

# The variables of every output above, which a run leaves out of the caller's
# environment so that it uses only the output it names.
SINK_VARIABLES=(ALSOFT_CONF ALSOFT_DRIVERS ALSOFT_LOGLEVEL ALSOFT_LOGFILE PULSE_SERVER ALSA_CONFIG_PATH)

sink_stop() {
    sink_capture_done
    [ -n "$SINK_SERVER_PID" ] && stop_pid "$SINK_SERVER_PID"
    SINK_SERVER_PID=''
}
