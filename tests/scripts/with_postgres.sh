#!/usr/bin/env bash
# with_postgres.sh COMMAND [ARGS...]: runs COMMAND beside a throw-away
# PostgreSQL cluster. initdb makes it in a temporary folder; the server listens
# on a Unix socket in that folder only (no TCP) and takes the user "drawmaster"
# with a password. COMMAND gets
#   DM_TEST_PG_URL  postgresql://drawmaster:PASSWORD@/postgres?host=FOLDER
#   DM_TEST_PG_CTL  a program that runs pg_ctl on the cluster (stop -m fast, start)
# The cluster is stopped and its folder removed when COMMAND ends, however it
# ends, and COMMAND, with everything it started, is given at most
# DM_TEST_PG_SECONDS (default 480).
set -euo pipefail

die() { echo "with_postgres: $*" >&2; exit 1; }
[ $# -gt 0 ] || die "usage: with_postgres.sh COMMAND [ARGS...]"

bin=
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$candidate/initdb" ] && { bin=$candidate; break; }
done
[ -n "$bin" ] || bin=$(dirname "$(command -v initdb 2>/dev/null || echo /none/initdb)")
[ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] \
  || die "initdb and pg_ctl not found: install the postgresql package (./run test installs it)"

# The socket's path must stay short (about 100 bytes), so the folder is in /tmp.
dir=$(mktemp -d /tmp/dm-pg.XXXXXX)
owner=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root: the cluster belongs to nobody.
  chown nobody "$dir"
  owner=(runuser -u nobody --)
fi
command_group=
stop() {
  [ -z "$command_group" ] || kill -TERM -- "-$command_group" 2>/dev/null || true
  # A test that ended while it held the server stopped (SIGSTOP) would leave
  # it unable to shut down: it is let go on first, and killed if it still stays.
  local server
  server=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)
  [ -z "$server" ] || kill -CONT "$server" 2>/dev/null || true
  "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1 \
    || { [ -z "$server" ] || kill -KILL "$server" 2>/dev/null || true; }
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" >"$dir/password"
chmod 600 "$dir/password"
[ ${#owner[@]} -eq 0 ] || chown nobody "$dir/password"
cd "$dir"
"${owner[@]}" "$bin/initdb" -D "$dir/data" -U drawmaster --pwfile="$dir/password" --auth=scram-sha-256 \
  -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
rm -f "$dir/password"
cat >"$dir/ctl" <<CTL
#!/bin/sh
exec ${owner[*]} "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "-c listen_addresses='' -k $dir" "\$@"
CTL
chmod 755 "$dir/ctl"
"$dir/ctl" start >/dev/null || { cat "$dir/server.log" >&2; die "the PostgreSQL server did not start"; }
cd - >/dev/null

export DM_TEST_PG_URL="postgresql://drawmaster:$password@/postgres?host=$dir"
export DM_TEST_PG_CTL="$dir/ctl"
# The command runs in a process group of its own (job control), so that
# whatever it started goes with it; waiting in the background lets a signal
# to this script end everything at once.
set -m
limit=${DM_TEST_PG_SECONDS:-480}
"$@" &
command_group=$!
( exec >/dev/null 2>&1; sleep "$limit"; kill -TERM -- "-$command_group" ) &
watchdog=$!
set +m
status=0
wait "$command_group" || status=$?
kill -- "-$watchdog" 2>/dev/null || true
command_group=
[ "$SECONDS" -lt "$limit" ] || echo "with_postgres: $* did not end within ${limit}s" >&2
exit $status
