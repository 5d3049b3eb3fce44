#!/bin/bash
# tests/windows/zip.sh: the Windows zip as a user gets it: the real cpack -G ZIP in the Windows
# build folder makes entrybox-VERSION-win64.zip, which unpacks to one folder holding both
# programs, the two data files, the README, the licence and every carried library's licence
# texts, and no DLL to go missing; the runner started from that folder, from anywhere, finds
# its data files beside itself and plays the demo as the native runner does (samerun.sh).
# (unzip and mingw-w64's objdump: tools/dev windows installs them.)
# Usage: zip.sh CPACK WINDOWS_BUILD VERSION NATIVE_RUNNER WINE_SH WINEPREFIX DEMO_SCRIPT
set -euo pipefail
[ $# -eq 7 ] || { echo "usage: zip.sh CPACK WINDOWS_BUILD VERSION NATIVE_RUNNER WINE_SH WINEPREFIX DEMO_SCRIPT" >&2; exit 2; }
cpack=$1 build=$2 version=$3 native=$4 wine=$5 prefix=$6 script=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/entrybox-winzip-XXXXXX")
trap 'rm -rf "$work"' EXIT
name=entrybox-$version-win64
# cpack's own folder in the work folder, so that a test run beside the build's own leaves its
# zip alone.
(cd "$build" && "$cpack" -G ZIP -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
zip=$work/cpack/$name.zip
[ -f "$zip" ] || { echo "zip.sh: cpack made no $name.zip" >&2; ls "$work/cpack" >&2; exit 1; }
(cd "$work" && unzip -q "$zip")
status=0
for file in entrybox.exe entrybox-play.exe EGAVGA.BGI LITT.CHR README.md LICENSE.txt \
    licenses/SDL2/LICENSE.txt licenses/libspng/LICENSE licenses/giflib/COPYING \
    licenses/zlib/copyright licenses/mingw-w64/copyright licenses/gcc/copyright; do
  [ -f "$work/$name/$file" ] || { echo "zip.sh: $name.zip lacks $file" >&2; status=1; }
done
# Every DLL a program imports is Windows's own.
for program in entrybox.exe entrybox-play.exe; do
  imports=$(x86_64-w64-mingw32-objdump -p "$work/$name/$program" | sed -n 's/^\tDLL Name: //p')
  for dll in $imports; do
    case ${dll,,} in
      kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
        version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | ws2_32.dll | \
        shlwapi.dll | cfgmgr32.dll | api-ms-win-*) ;;
      *) echo "zip.sh: $program needs $dll, which Windows does not have" >&2; status=1 ;;
    esac
  done
done
bash "$(dirname "$0")/samerun.sh" "$native" "$wine" "$prefix" "$work/$name/entrybox-play.exe" \
  "$script" || status=1
[ $status -ne 0 ] || echo "zip.sh: $name.zip holds what it must and its runner plays the demo"
exit $status
