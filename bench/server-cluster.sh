# Sourced by the server benchmarks: a home of their own, and a throw-away cluster
# (tests/server/pg-cluster.sh) that is stopped and removed, with the home, when the script ends.
# PG_CLUSTER_DURABLE=1 before sourcing keeps the server's writes to disk.
#   uri NAME       the URI of the cluster's database NAME
#   alias_to NAME  points the register's alias in engine.ini at that database
WORK=$(mktemp -d)
cluster="$WORK/cluster"
trap 'bash "$ROOT/tests/server/pg-cluster.sh" stop "$cluster"; rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" XDG_DATA_HOME="$WORK/home/data"
mkdir -p "$XDG_CONFIG_HOME/tovek2002"
base=$(bash "$ROOT/tests/server/pg-cluster.sh" start "$cluster")
uri() { echo "${base/\/postgres\?//$1?}"; }
alias_to() { printf '[Aliases]\nTovek2002=%s\n' "$(uri "$1")" >"$XDG_CONFIG_HOME/tovek2002/engine.ini"; }
