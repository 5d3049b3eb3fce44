#!/bin/sh
# tools/windows/wine.sh: runs a Windows program under wine in the wine prefix PREFIX, as the
# Windows build runs its own tools and tests. The prefix is made on first use, once even when
# many programs start together (a parallel build); wine stays quiet (WINEDEBUG=-all unless set)
# and never offers to install its .NET or HTML engines, so that it needs no display and no one
# at the keyboard. Usage: tools/windows/wine.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
[ $# -ge 2 ] || { echo "usage: tools/windows/wine.sh PREFIX PROGRAM [ARGUMENT...]" >&2; exit 2; }
WINEPREFIX=$1
shift
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=mscoree,mshtml=
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # wineboot returns before the prefix is written; wineserver -w waits for it. What wine says
  # while it makes the prefix ("created the configuration directory") goes to a log.
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] ||
    { wine wineboot --init && wineserver -w; } >"$WINEPREFIX.log" 2>&1' ||
    { echo "tools/windows/wine.sh: cannot make the wine prefix $WINEPREFIX:" >&2
      cat "$WINEPREFIX.log" >&2; exit 1; }
fi
exec wine "$@"
