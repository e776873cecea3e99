#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with nothing but its own
# loopback:
#   private_network.sh COMMAND...
# Abstract Unix sockets, on which X servers listen and which X clients try
# first, and loopback ports both belong to a network namespace. So the X,
# Wayland, sound and web servers that the command starts can be reached only
# from inside it (and an X server also through its socket file, from this
# machine's /tmp), and its clients never reach a server that it did not
# start, whatever other Debian roots, tests or desktops on this machine run.
#
# Root makes the namespace directly. Any other user makes it inside a user
# namespace, where it may switch its loopback on, then maps itself back to
# its own user and group for the command. Where neither works, the command
# runs as it is, and says so. A command that runs inside one already runs as
# it is (ZELMUR_PRIVATE_NETWORK).
set -u

if [[ $# -eq 0 ]]; then
    echo "usage: private_network.sh COMMAND..." >&2
    exit 2
fi
[[ ${ZELMUR_PRIVATE_NETWORK:-} == 1 ]] && exec "$@"

# inside COMMAND...: becomes the command, in the namespace with its loopback
# switched on. Every step execs, so the command keeps this process's id and
# whoever started it can stop it with a signal.
if [[ $(id -u) -eq 0 ]]; then
    inside() { exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' private-network "$@"; }
else
    inside() {
        exec unshare --map-root-user --net -- bash -c \
            'ip link set lo up && exec unshare --map-user="$0" --map-group="$1" -- "${@:2}"' \
            "$(id -u)" "$(id -g)" "$@"
    }
fi

if ! command -v ip >/dev/null; then
    why="ip (from iproute2) is not installed, so a namespace's loopback cannot be switched on"
elif why=$(inside true 2>&1); then
    export ZELMUR_PRIVATE_NETWORK=1
    inside "$@"
fi
echo "private network: not available here (${why:-no reason given}); the servers that" \
    "this test starts can be reached from outside it, and its clients choose among this machine's servers" >&2
exec "$@"
