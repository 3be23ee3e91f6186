#!/bin/sh
# check-manual.sh DEEPFALL MANUAL METAINFO: the manual page names every command and option that
# `deepfall --help` lists, formats without warnings, and the manual and the metainfo carry the
# game's version.
set -eu
game="$1" manual="$2" metainfo="$3"
fail=0
help="$("$game" --help)"
version="$("$game" --version | sed 's/^deepfall //')"
# The manual's words as a reader sees them: roff's \- is a dash.
text="$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$manual")"
for option in $(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! printf '%s\n' "$text" | grep -q -- "$option\([^a-z-]\|\$\)"; then
    echo "the manual page does not describe $option"
    fail=1
  fi
done
# The commands are the words after "deepfall" in the help's list of them.
for command in $(printf '%s\n' "$help" | sed -n 's/^  deepfall \[*\([a-z][a-z]*\).*/\1/p' | sort -u); do
  if ! printf '%s\n' "$text" | grep -Eq "^\.(B|BI|BR|RB) .*\<$command\>"; then
    echo "the manual page does not describe the command $command"
    fail=1
  fi
done
warnings="$(groff -man -ww -z "$manual" 2>&1)"
if [ -n "$warnings" ]; then
  echo "the manual page formats with warnings: $warnings"
  fail=1
fi
grep -q "^\.TH DEEPFALL 6 .*\"deepfall $version\"" "$manual" || { echo "the manual page is not of version $version"; fail=1; }
latest="$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*="//; s/"//')"
[ "$latest" = "$version" ] || { echo "the metainfo's latest release is $latest, the game is $version"; fail=1; }
exit "$fail"
