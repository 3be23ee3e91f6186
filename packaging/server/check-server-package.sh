#!/bin/sh
# check-server-package.sh CPACK BUILD WORK VERSION: packs deepfall-server from the finished build in
# BUILD into WORK, runs lintian on it (no error, no warning), checks its fields and files, verifies
# its systemd unit, unpacks it into a scratch root and serves a board with the unpacked program and
# its packaged settings (the board's file and port moved to WORK through the environment).
set -eu
cpack="$1" build="$2" work="$3" version="$4"
rm -rf "$work"
mkdir -p "$work"
fail=0
problem() {
  echo "$*"
  fail=1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" -D CPACK_COMPONENTS_ALL=server >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb="$work/deepfall-server_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
  echo "no package $deb; cpack made: $(ls "$work")"
  exit 1
}
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  problem "lintian finds faults in $(basename "$deb"): $(grep -v 'running with root' "$work/lintian.log")"

depends="$(dpkg-deb --field "$deb" Depends)"
for needed in libsqlite3-0 libpqxx libssl3 libcpp-httplib libicu libc6; do
  printf '%s\n' "$depends" | grep -q "$needed" || problem "the package does not depend on $needed: $depends"
done
contents="$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')"
for file in /usr/sbin/deepfall-server /usr/share/man/man8/deepfall-server.8.gz /etc/deepfall-server/deepfall-server.conf \
  /lib/systemd/system/deepfall-server.service /usr/share/doc/deepfall-server/copyright \
  /usr/share/doc/deepfall-server/changelog.gz; do
  printf '%s\n' "$contents" | grep -qx "$file" || problem "the package lacks $file"
done
mkdir -p "$work/control"
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/deepfall-server/deepfall-server.conf "$work/control/conffiles" 2>/dev/null ||
  problem "the settings are not a conffile: $(cat "$work/control/conffiles" 2>/dev/null)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
unit="$root/lib/systemd/system/deepfall-server.service"
for wanted in DynamicUser=yes StateDirectory=deepfall-server ProtectSystem=strict NoNewPrivileges=yes; do
  grep -qx "$wanted" "$unit" || problem "the unit lacks $wanted"
done
# systemd's own check, on the unpacked root with this system's units beside it (the targets the
# unit is ordered after) and the packaged manual page where man looks for Documentation=.
cp -rn /lib/systemd/system/. "$root/lib/systemd/system/"
MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" /lib/systemd/system/deepfall-server.service \
  >"$work/verify.log" 2>&1 ||
  problem "systemd-analyze verify fails on the unit: $(cat "$work/verify.log")"

# Every option of --help is in the manual page.
man="$work/deepfall-server.8"
gzip -dc "$root/usr/share/man/man8/deepfall-server.8.gz" >"$man"
for option in $("$root/usr/sbin/deepfall-server" --help | grep -o -- '--[a-z-]*' | sort -u); do
  escaped="$(printf '%s' "$option" | sed 's/-/\\\\-/g')"
  grep -q -- "$escaped" "$man" || problem "the manual page does not mention $option"
done

"$root/usr/sbin/deepfall-server" --version | grep -qx "deepfall-server $version" || problem "the unpacked server is not $version"
DEEPFALL_SERVER_DB="$work/board.sqlite" DEEPFALL_SERVER_LISTEN=127.0.0.1:0 \
  "$root/usr/sbin/deepfall-server" --config "$root/etc/deepfall-server/deepfall-server.conf" >"$work/serve.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  problem "the unpacked server does not start: $(cat "$work/serve.log")"
else
  python3 -c "import sys, urllib.request; sys.exit(0 if urllib.request.urlopen('http://127.0.0.1:$port/v1/ready', timeout=10).status == 200 else 1)" ||
    problem "the unpacked server is not ready: $(cat "$work/serve.log")"
fi
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
exit $fail
