#!/usr/bin/env bash
# Builds both Debian packages from a build tree, checks them with lintian, and
# runs what they hold from a throw-away folder they are unpacked into (never
# installed): --version, --help, the desktop entry, the manual pages, the systemd unit, a short
# serve on loopback.   check_packages.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && wait "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check_packages: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/drawmaster_"$version"_*.deb "$work"/out/drawmaster-host_"$version"_*.deb)
for deb in "${debs[@]}"; do [ -f "$deb" ] || fail "no package $deb"; done
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors (above)"; }

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
host=$root/usr/bin/drawmaster-host terminal=$root/usr/games/drawmaster
[ "$("$host" --version)" = "drawmaster-host $version" ] || fail "drawmaster-host --version: $("$host" --version)"
[ "$("$terminal" --version)" = "drawmaster $version" ] || fail "drawmaster --version: $("$terminal" --version)"
desktop=$root/usr/share/applications/drawmaster.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid (above)"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
[ -x "$root/usr/games/${exec_line%% *}" ] || fail "the desktop entry runs '$exec_line', which the package does not hold"
for size in 32x32 128x128; do
  [ -s "$root/usr/share/icons/hicolor/$size/apps/drawmaster.png" ] || fail "no $size icon for the desktop entry"
done
# Each output is taken whole before it is searched: grep -q stops reading at the
# first match, and a program still writing then dies of SIGPIPE, which pipefail
# would report as the check failing.
help=$("$host" serve --help) || fail "drawmaster-host serve --help failed"
grep -q -- '--metrics ADDRESS' <<<"$help" || fail "drawmaster-host serve --help lacks --metrics"
help=$("$terminal" --help) || fail "drawmaster --help failed"
grep -q 'drawmaster connect' <<<"$help" || fail "drawmaster --help lacks connect"
# The terminal's session library (loaded once its window is up) is where the
# program looks for it: the line about the missing password file comes from it.
out=$(DM_UI_BACKEND=headless "$terminal" connect 127.0.0.1:1 --user alice --password-file "$work/none" 2>&1) &&
  fail "drawmaster connect with no password file succeeded"
grep -q 'cannot read the password file' <<<"$out" || fail "the unpacked drawmaster did not run its session library: $out"

for page in man1/drawmaster.1.gz man8/drawmaster-host.8.gz; do
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/$page" 2>"$work/man.err") || fail "man -l $page failed"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man -l $page warns"; }
  for part in NAME SYNOPSIS OPTIONS FILES --config; do
    grep -q -- "$part" <<<"$text" || fail "$page lacks $part"
  done
done

units=$work/units
mkdir "$units"
for unit in drawmaster-host.service drawmaster-host.socket; do
  sed "s#/usr/bin/drawmaster-host#$host#g" "$root/lib/systemd/system/$unit" >"$units/$unit"
done
systemd-analyze verify --man=no "$units"/* || fail "systemd-analyze verify failed"

"$host" init --data "$work/data" >/dev/null || fail "init from the unpacked package failed"
"$host" serve --listen 127.0.0.1:0 --data "$work/data" --ready-fd 3 3>"$work/ready" 2>"$work/serve.log" &
host_pid=$!
for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
[ -s "$work/ready" ] || { cat "$work/serve.log"; fail "serve from the unpacked package did not listen"; }
port=$(sed 's/.*://' "$work/ready")
exec 4<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to the unpacked host on port $port"
exec 4>&-
status=$("$host" status --data "$work/data") || fail "status from the unpacked package failed"
grep -q '^callers ' <<<"$status" || fail "status from the unpacked package says no callers line: $status"
kill -TERM "$host_pid"
wait "$host_pid" || { cat "$work/serve.log"; fail "serve did not stop cleanly"; }
host_pid=

# Socket activation: systemd-socket-activate listens, and hands the socket over
# at the first connection, as systemd does with drawmaster-host.socket.
for _ in $(seq 10); do
  port=$((20000 + RANDOM % 20000))
  systemd-socket-activate -l "127.0.0.1:$port" "$host" serve --data "$work/data" 2>"$work/activated.log" &
  host_pid=$!
  for _ in $(seq 50); do grep -q 'Listening on' "$work/activated.log" && break; sleep 0.1; done
  grep -q 'Listening on' "$work/activated.log" && break
  wait "$host_pid" 2>/dev/null || true
  host_pid=
done
[ -n "$host_pid" ] || fail "systemd-socket-activate found no free port"
exec 4<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to the activated socket"
exec 4>&-
for _ in $(seq 100); do grep -q 'turned away' "$work/activated.log" && break; sleep 0.1; done
grep -q 'taking the listening socket systemd passed' "$work/activated.log" &&
  grep -q "listening on 127.0.0.1:$port" "$work/activated.log" &&
  grep -q 'turned away: closed before sending anything' "$work/activated.log" ||
  { cat "$work/activated.log"; fail "the host did not take the passed socket"; }
kill -TERM "$host_pid"
wait "$host_pid" || { cat "$work/activated.log"; fail "the activated host did not stop cleanly"; }
host_pid=
echo "check_packages: both packages pass"
