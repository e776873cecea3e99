#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster of its own:
#   postgres_cluster.sh COMMAND...
# The cluster lives in a scratch folder, listens on a Unix socket there and
# on no TCP port, and keeps fsync on (a test kills the scores server and
# expects what it committed to be there). The command sees
#   ZELMUR_TEST_POSTGRES      a connection string that reaches its database
#   ZELMUR_TEST_POSTGRES_CTL  a command line that takes stop or start, to take
#                             the server away and bring it back meanwhile
# The cluster is stopped and its folder removed on any exit, and the script
# exits with the command's status.
#
# initdb and postgres refuse to run as root: as root, the cluster runs as
# nobody, in a folder of nobody's; as anyone else, as that user.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [[ -z $bin || ! -x $bin/initdb ]]; then
    echo "postgres_cluster: no PostgreSQL server in /usr/lib/postgresql (apt-get install postgresql)" >&2
    exit 1
fi

# as_owner COMMAND...: runs a command as the cluster's user.
if [[ $(id -u) -eq 0 ]]; then
    owner_uid=$(id -u nobody)
    owner_gid=$(id -g nobody)
    as_owner() { setpriv --reuid="$owner_uid" --regid="$owner_gid" --clear-groups -- "$@"; }
else
    as_owner() { "$@"; }
fi

# pg_ctl waits (-w) by asking the server itself until it accepts
# connections; the limit only stops a server that never comes.
cluster_ctl() {
    local dir=$1 action=$2
    case $action in
        start) (cd "$dir" && as_owner "$bin/pg_ctl" start -w -t 60 -D "$dir/data" -l "$dir/server.log" >/dev/null) ||
            { cat "$dir/server.log" >&2; return 1; } ;;
        stop) (cd "$dir" && as_owner "$bin/pg_ctl" stop -w -t 60 -m fast -D "$dir/data" >/dev/null) ;;
        *) echo "postgres_cluster: stop or start, not '$action'" >&2; return 2 ;;
    esac
}

# postgres_cluster.sh --control DIR stop|start: the command's way to stop
# and start its cluster again.
if [[ ${1:-} == --control ]]; then
    [[ $# -eq 3 ]] || { echo "usage: postgres_cluster.sh --control DIR stop|start" >&2; exit 2; }
    cluster_ctl "$2" "$3"
    exit
fi
if [[ $# -eq 0 ]]; then
    echo "usage: postgres_cluster.sh COMMAND..." >&2
    exit 2
fi

# nobody must reach the folder, so as root it lies in /tmp whatever TMPDIR says.
if [[ $(id -u) -eq 0 ]]; then
    scratch=$(mktemp -d /tmp/zelmur-pg.XXXXXX)
    chown "$owner_uid:$owner_gid" "$scratch"
else
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmur-pg.XXXXXX")
fi
started=0
cleanup() {
    if [[ $started -eq 1 ]]; then
        cluster_ctl "$scratch" stop 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A socket's path has room for 107 bytes.
if [[ ${#scratch} -gt 80 ]]; then
    echo "postgres_cluster: the scratch folder's path $scratch is too long for a socket" >&2
    exit 1
fi

# The C locale: a fresh Debian root may have no other generated. The initial
# files are not synced (a killed server does not lose them); the server's own
# writes are.
(cd "$scratch" && LC_ALL=C as_owner "$bin/initdb" -D "$scratch/data" --username=zelmur --auth=trust \
    --no-locale --encoding=UTF8 --no-sync >"$scratch/initdb.log" 2>&1) ||
    { cat "$scratch/initdb.log" >&2; exit 1; }
cat >>"$scratch/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$scratch'
fsync = on
synchronous_commit = on
full_page_writes = on
max_connections = 60
shared_buffers = 16MB
EOF
cluster_ctl "$scratch" start
started=1
"$bin/pg_isready" -q -h "$scratch" -U zelmur -t 30
"$bin/createdb" -h "$scratch" -U zelmur zelmur_test

export ZELMUR_TEST_POSTGRES="postgresql:///zelmur_test?host=$scratch&user=zelmur"
ZELMUR_TEST_POSTGRES_CTL="bash $(printf %q "$(realpath "$0")") --control $(printf %q "$scratch")"
export ZELMUR_TEST_POSTGRES_CTL

set +e
"$@"
status=$?
set -e
exit "$status"
