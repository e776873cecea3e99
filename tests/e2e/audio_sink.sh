# Real audio outputs for the end-to-end tests, whichever SFML the game was
# built with (ZELMUR_SFML_MAJOR, set by CTest; 2 unless told).
#
# SFML 2 plays through OpenAL Soft: its wave writer records into a file from
# the moment the game opens the device, its `null` backend discards, and
# naming a backend that does not exist leaves the game without a device.
#
# SFML 3 plays through its own engine, which finds PulseAudio first: a private
# PulseAudio server with a null sink is the output, its monitor recorded with
# parec is the capture (a null sink renders only while a stream plays, so the
# capture, like the wave writer's, starts when the game's sound does). No
# reachable server and no ALSA device leaves the game without a device.
#
# Sourced; needs SINK_TMP (a scratch folder) and track_pid/untrack_pid/stop_pid.
# Each helper sets an array of VAR=value words for the game's environment.

SINK_SFML_MAJOR=${ZELMUR_SFML_MAJOR:-2}
SINK_SERVER_PID=''
SINK_RECORDER_PID=''
SINK_SOCKET=''

sink_uses_pulse() { [ "$SINK_SFML_MAJOR" -ge 3 ]; }

# Starts the private PulseAudio server once; returns non-zero if it fails.
sink_start_server() {
    [ -n "$SINK_SERVER_PID" ] && return 0
    local dir="$SINK_TMP/pulse" i
    mkdir -p "$dir/home" "$dir/run"
    SINK_SOCKET="$dir/run/native"
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" PULSE_RUNTIME_PATH="$dir/run" \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --system=no \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$SINK_SOCKET" \
        --load="module-null-sink sink_name=zelmur rate=48000 channels=2" \
        --log-target="file:$dir/server.log" </dev/null >/dev/null 2>&1 &
    SINK_SERVER_PID=$!
    track_pid "$SINK_SERVER_PID"
    for i in $(seq 1 100); do
        PULSE_SERVER="unix:$SINK_SOCKET" pactl info >/dev/null 2>&1 && return 0
        kill -0 "$SINK_SERVER_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "PulseAudio did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null)" >&2
    return 1
}

# sink_capture_env DIR: CAPTURE_ENV sends the game's sound to DIR/out.wav.
sink_capture_env() {
    sink_capture_done
    if sink_uses_pulse; then
        sink_start_server || return 1
        parec --server="unix:$SINK_SOCKET" -d zelmur.monitor --file-format=wav \
            --latency-msec=20 "$1/out.wav" </dev/null >/dev/null 2>&1 &
        SINK_RECORDER_PID=$!
        track_pid "$SINK_RECORDER_PID"
        CAPTURE_ENV=(PULSE_SERVER="unix:$SINK_SOCKET")
    else
        printf '[general]\ndrivers = wave\n[wave]\nfile = %s/out.wav\n' "$1" >"$1/alsoft.conf"
        CAPTURE_ENV=(ALSOFT_CONF="$1/alsoft.conf")
    fi
}

# sink_capture_done: ends the recording, so the capture is complete on disk.
# The wave writer completes its file when the game closes its device.
sink_capture_done() {
    [ -n "$SINK_RECORDER_PID" ] || return 0
    kill -INT "$SINK_RECORDER_PID" 2>/dev/null
    wait "$SINK_RECORDER_PID" 2>/dev/null
    untrack_pid "$SINK_RECORDER_PID"
    SINK_RECORDER_PID=''
}

# sink_silent_env: SILENT_ENV gives the game a real output that discards.
sink_silent_env() {
    if sink_uses_pulse; then
        sink_start_server || return 1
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
