#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, on a Unix socket inside its own folder:
#   pg-cluster.sh start DIR   creates and starts it; prints the libpq connection URI
#   pg-cluster.sh stop DIR    stops it immediately, as a crash would (DIR stays: the caller
#                             removes it, or starts the server again on it)
#   pg-cluster.sh again DIR   starts the stopped cluster again, with the options it had
# The server refuses to run as root, so under root it runs as the "postgres" user (made by
# Debian's package) or, lacking that, "nobody". Exits 77 when no server can be started here.
set -euo pipefail

command=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg-cluster: no PostgreSQL server installed" >&2; exit 77; }

as_server() {
    if [ "$(id -u)" -ne 0 ]; then "$@"; return; fi
    local user=postgres
    id -u "$user" >/dev/null 2>&1 || user=nobody
    runuser -u "$user" -- "$@"
}

case "$command" in
start)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        user=postgres; id -u "$user" >/dev/null 2>&1 || user=nobody
        chown "$user" "$dir"
        # The server user must reach the folder through every parent.
        p=$(dirname "$dir"); while [ "$p" != / ]; do chmod o+x "$p" 2>/dev/null || true; p=$(dirname "$p"); done
    fi
    as_server "$bin/initdb" -D "$dir/data" -U tovek --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { echo "pg-cluster: initdb failed:" >&2; cat "$dir/initdb.log" >&2; exit 77; }
    # The tests need no durability; PG_CLUSTER_DURABLE=1 keeps it, for measuring saves.
    writes="-c fsync=off -c full_page_writes=off"
    [ "${PG_CLUSTER_DURABLE:-0}" = 1 ] && writes=
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-k $dir -c listen_addresses= $writes" start >/dev/null ||
        { echo "pg-cluster: the server did not start:" >&2; cat "$dir/server.log" >&2; exit 77; }
    echo "postgresql:///postgres?host=$dir&user=tovek"
    ;;
again)
    # pg_ctl restart takes the options of the last start from the data folder, and starts a
    # server that is not running.
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 restart >/dev/null 2>&1 ||
        { echo "pg-cluster: the server did not start again:" >&2; cat "$dir/server.log" >&2; exit 1; }
    ;;
stop)
    [ -d "$dir/data" ] && as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    ;;
*)
    echo "pg-cluster: unknown command $command" >&2; exit 2 ;;
esac
