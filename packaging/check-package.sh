#!/bin/sh
# check-package.sh CPACK BUILD WORK VERSION ICON_SIZES [LSAN_SUPPRESSIONS]: packs the finished
# build in BUILD into WORK, runs lintian on every package made (no error, no warning), checks the
# game's package's fields and files (an icon at each of ICON_SIZES, the copyright file, a changelog
# of this version), unpacks it into a scratch root and plays the unpacked game from an unrelated
# folder: its version, a short simulation (whose trace must match the build's own byte for byte)
# and, where Xvfb is at hand, a window.
set -eu
cpack="$1" build="$2" work="$3" version="$4" icon_sizes="$5" suppressions="${6:-}"
rm -rf "$work"
mkdir -p "$work"
fail=0
problem() {
  echo "$*"
  fail=1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb="$work/deepfall_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
  echo "no package $deb; cpack made: $(ls "$work")"
  exit 1
}

# Every package the build makes, as Debian's own checker sees it; its overrides, if any, are in the
# package with a comment that says why.
for package in "$work"/*.deb; do
  lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 ||
    problem "lintian finds faults in $(basename "$package"): $(grep -v 'running with root' "$work/lintian.log")"
done

# The fields: the libraries come from the binary, the font is named by hand.
fields="$(dpkg-deb --field "$deb" Package Version Depends Section)"
printf '%s\n' "$fields" | grep -qx "Package: deepfall" || problem "the package is not called deepfall: $fields"
printf '%s\n' "$fields" | grep -qx "Version: $version" || problem "the package is not of version $version: $fields"
depends="$(dpkg-deb --field "$deb" Depends)"
for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libbox2d libfontconfig1 libc6 libstdc++6 \
  fonts-dejavu-core; do
  printf '%s\n' "$depends" | grep -q "$needed" || problem "the package does not depend on $needed: $depends"
done

# The files, all under /usr, none of them from the build machine's folders.
contents="$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')"
for file in /usr/games/deepfall /usr/libexec/deepfall/deepfall-window /usr/share/doc/deepfall/copyright \
  /usr/share/doc/deepfall/changelog.gz /usr/share/applications/game.deepfall.Deepfall.desktop \
  /usr/share/metainfo/game.deepfall.Deepfall.metainfo.xml /usr/share/man/man6/deepfall.6.gz; do
  printf '%s\n' "$contents" | grep -qx "$file" || problem "the package lacks $file"
done
outside="$(printf '%s\n' "$contents" | grep -v '^/usr/\|^/$\|^/usr$' || true)"
[ -z "$outside" ] || problem "the package installs outside /usr: $outside"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/game.deepfall.Deepfall.desktop" || problem "the menu entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/game.deepfall.Deepfall.metainfo.xml" >"$work/metainfo.log" 2>&1 ||
  problem "the metainfo is not valid: $(cat "$work/metainfo.log")"
for size in $icon_sizes; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/deepfall.png"
  if [ ! -f "$icon" ]; then
    problem "the package lacks the ${size}x${size} icon"
  else
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
      problem "the ${size}x${size} icon is $(file -b "$icon")"
  fi
done
zcat "$root/usr/share/man/man6/deepfall.6.gz" | grep -q "^\.TH DEEPFALL 6" || problem "the manual page is not one"
changed="$(zcat "$root/usr/share/doc/deepfall/changelog.gz" | dpkg-parsechangelog -l - -S Version)"
[ "$changed" = "$version" ] || problem "the changelog's latest entry is $changed, the game is $version"
grep -q "^License: Expat" "$root/usr/share/doc/deepfall/copyright" || problem "the copyright file names no licence"

# The unpacked game, run from elsewhere with a home of its own.
game="$root/usr/games/deepfall"
elsewhere="$work/elsewhere"
home="$work/home"
mkdir -p "$elsewhere" "$home"
cd "$elsewhere"
said="$(env -u XDG_DATA_HOME HOME="$home" "$game" --version)"
[ "$said" = "deepfall $version" ] || problem "the unpacked game says \"$said\" for --version"
env -u XDG_DATA_HOME HOME="$home" "$game" sim --seconds 1 --bot wobble --trace "$work/unpacked.trace" ||
  problem "the unpacked game's simulation failed"
(cd "$build" && ./deepfall sim --seconds 1 --bot wobble --trace "$work/built.trace") ||
  problem "the built game's simulation failed"
cmp -s "$work/unpacked.trace" "$work/built.trace" || problem "the unpacked game plays otherwise than the built one"
tail -n 1 "$work/unpacked.trace" | grep -q '"ev":"end"' || problem "the unpacked game's trace has no end"

# `deepfall` finds its window program in the package's libexec folder: with no display at all, that
# program's own one-line error comes back, not a missing program.
nodisplay="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$home" \
  "$game" play --prefs "$work/nodisplay.prefs" --quit-after 1 2>&1 >/dev/null)" && status=0 || status=$?
[ "$status" = 1 ] && printf '%s\n' "$nodisplay" | grep -q "no display" ||
  problem "the unpacked game did not reach its window program (exit $status): $nodisplay"

if command -v xvfb-run >/dev/null 2>&1; then
  env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$suppressions" \
    xvfb-run -a -s '-screen 0 1280x1024x24' "$game" --screenshot 1 "$work/window.png" --quit-after 1.5 \
    >"$work/window.log" 2>&1 || problem "the unpacked game's window failed: $(cat "$work/window.log")"
  [ -f "$work/window.png" ] || problem "the unpacked game's window took no screenshot"
  ! grep -q "no text" "$work/window.log" || problem "the unpacked game found no font: $(cat "$work/window.log")"
  [ -f "$home/.local/share/deepfall/preferences.json" ] ||
    problem "the unpacked game kept no preferences in the user's data folder"
fi
exit "$fail"
