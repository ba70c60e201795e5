# Sourced: a PostgreSQL server of its own in a scratch folder, run by an
# unprivileged user on a Unix socket only.
#   scratch_server_start   sets $pg_settings (libpq key=value settings);
#                          status 77 when no server can be run here
#   scratch_server_stop    stops it and removes the folder (safe to repeat)
#   scratch_load_csv NAME FILE   a table NAME of double columns named by the
#                          CSV's header, loaded with COPY
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
scratch_server=""

scratch_as_owner() { "$@"; }

scratch_server_start() {
  if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "no PostgreSQL server installed"
    return 77
  fi
  # A short path: a socket's path is limited to about 100 bytes.
  scratch_server=$(mktemp -d /tmp/lingmine-pg.XXXXXX) || return 77
  if [ "$(id -u)" = 0 ]; then
    # The server refuses to run as root.
    chown nobody "$scratch_server" || return 77
    scratch_as_owner() { runuser -u nobody -- "$@"; }
  fi
  if ! scratch_as_owner "$pgbin/initdb" -D "$scratch_server/data" -A trust -U miner -E UTF8 \
    --no-sync >"$scratch_server/initdb.log" 2>&1; then
    cat "$scratch_server/initdb.log"
    echo "the server's folder cannot be made for an unprivileged user"
    return 77
  fi
  if ! scratch_as_owner "$pgbin/pg_ctl" -D "$scratch_server/data" -l "$scratch_server/server.log" \
    -w -t 30 -o "-k $scratch_server -c listen_addresses= -c fsync=off -c full_page_writes=off" \
    start >/dev/null; then
    cat "$scratch_server/server.log"
    return 1
  fi
  pg_settings="host=$scratch_server user=miner dbname=postgres"
}

scratch_server_stop() {
  [ -n "$scratch_server" ] || return 0
  scratch_as_owner "$pgbin/pg_ctl" -D "$scratch_server/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$scratch_server"
  scratch_server=""
}

scratch_psql() {
  local psql=$pgbin/psql
  [ -x "$psql" ] || psql=psql
  scratch_as_owner "$psql" -q -v ON_ERROR_STOP=1 -d "$pg_settings" "$@"
}

scratch_load_csv() {
  local name=$1 file=$2 columns
  columns=$(head -n 1 "$file" | sed -e 's/\([^,]*\)/"\1" double precision/g')
  # The file is opened here and read by psql from its standard input: the
  # server's user need not reach the folder it is in.
  scratch_psql -c "CREATE TABLE \"$name\" ($columns)" \
    -c "\\copy \"$name\" FROM pstdin WITH (FORMAT csv, HEADER true)" <"$file"
}
