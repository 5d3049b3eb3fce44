#!/bin/sh
# tests/windows/wineserver.sh: one wineserver for the whole Windows test run. A wineserver left
# to itself ends 3 s after its last program, and a program that starts while it ends (it still
# takes connections while it saves the registry) can die at once without a word; the first
# program of a run also starts the server and wine's services, which then hold that test's
# output open until they end. So the run starts a lasting server and the services first
# (start) and ends them last (stop), as CTest's setup and cleanup of the fixture every wine
# test requires (tests/windows.cmake).
# Usage: wineserver.sh start|stop PREFIX
set -eu
[ $# -eq 2 ] || { echo "usage: wineserver.sh start|stop PREFIX" >&2; exit 2; }
WINEPREFIX=$2
export WINEPREFIX
case $1 in
  start)
    [ -f "$WINEPREFIX/system.reg" ] ||
      { echo "wineserver.sh: no wine prefix $WINEPREFIX yet (the build makes it)" >&2; exit 1; }
    # A server of the build's last program may still be ending, or one of a run that was cut
    # short still lasting: end it, then start one that lasts, its output nowhere (a test's
    # output it kept open would hold the test).
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    # The first program also starts wine's services, which then last with the server and keep
    # that program's output open: start them here, where nothing waits for it.
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    wineserver -w
    ;;
  *)
    echo "usage: wineserver.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
