#!/usr/bin/env bash
# Runs a tarvik.exe script under Wine on a virtual X display (xvfb-run), optionally taking a
# screenshot of the whole display when the script says "ready" (its hold command).
#
#   tarvik-wine.sh BIN_DIR WORK_DIR SCRIPT OUT [SCREENSHOT.png]
#
# SCRIPT and OUT are file names inside WORK_DIR, where tarvik.exe runs; a script that takes
# longer than two minutes needs TVF_TARVIK_TIMEOUT=SECONDS. With TVF_TARVIK_BENCH_REPEAT=N,
# SCRIPT is a list of Finds for tarvik.exe's bench mode, each pressed N times. The Wine prefix is
# $TVF_WINEPREFIX or BIN_DIR/../wineprefix; it is created on first use, which takes a while.
# Runs on one prefix are serialised, since each ends by stopping the prefix's wineserver.
# TVF_TARVIK_CODEPAGE=1251 runs Windows with the ANSI code page 1251 (default 1252), which Wine
# takes from the Unix locale ru_RU.CP1251; TVF_TARVIK_LOOP=unicode gives tarvik.exe its Unicode
# message loop (default ansi).
set -euo pipefail

if [ "${1:-}" = --inner ]; then
  # Inside xvfb-run: the display exists now.
  shift
  bin=$1 script=$2 out=$3 shot=${4:-}
  rm -f release "$out"
  # tarvik.exe ends a stuck script itself (after two minutes, or TVF_TARVIK_TIMEOUT seconds);
  # this is for a Wine that never gets that far.
  limit=${TVF_TARVIK_TIMEOUT:-120}
  loop=(--loop "${TVF_TARVIK_LOOP:-ansi}")
  if [ -n "${TVF_TARVIK_BENCH_REPEAT:-}" ]; then
    # The bench mode: SCRIPT is the list of Finds, its haystacks in the same folder.
    timeout 7200 wine "$bin/tarvik.exe" "${loop[@]}" --bench "$script" --data . \
      --repeat "$TVF_TARVIK_BENCH_REPEAT" --out "$out" &
  else
    timeout $((limit + 180)) wine "$bin/tarvik.exe" "${loop[@]}" --script "$script" \
      --watchdog "$limit" --out "$out" &
  fi
  pid=$!
  if [ -n "$shot" ]; then
    for _ in $(seq 600); do
      grep -qx ready "$out" 2>/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    # Give Wine a moment to finish painting after the script asked for a redraw.
    sleep 1
    # The main window alone when X knows it by its title, else the whole display.
    import -window Tarvik "$shot" 2>/dev/null || import -window root "$shot" || echo "tarvik-wine: the screenshot failed" >&2
    touch release
  fi
  rc=0
  wait "$pid" || rc=$?
  # The prefix's wineserver and desktop process would otherwise outlive this display.
  wineserver -k 2>/dev/null || true
  exit "$rc"
fi

[ $# -ge 4 ] || { echo "usage: $0 BIN_DIR WORK_DIR SCRIPT OUT [SCREENSHOT.png]" >&2; exit 2; }
bin=$(cd "$1" && pwd)
work=$2 script=$3 out=$4 shot=${5:-}
[ -z "$shot" ] || case $shot in /*) ;; *) shot=$PWD/$shot ;; esac
self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

export WINEPREFIX=${TVF_WINEPREFIX:-$(dirname "$bin")/wineprefix}
export WINEARCH=win32
export WINEDEBUG=-all
# Wine takes the ANSI code page from the locale: the C locale gives Windows-1252 whatever the
# machine's language, so 8-bit text means the same in every run; ru_RU.CP1251 gives 1251.
case ${TVF_TARVIK_CODEPAGE:-1252} in
  1252) export LC_ALL=C.UTF-8 ;;
  1251)
    if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.cp1251'; then
      echo "tarvik-wine: code page 1251 needs the locale ru_RU.CP1251 (./run test generates it;" \
        "or: sudo localedef -i ru_RU -f CP1251 ru_RU.CP1251)" >&2
      exit 2
    fi
    export LC_ALL=ru_RU.CP1251
    ;;
  *)
    echo "tarvik-wine: TVF_TARVIK_CODEPAGE is 1252 or 1251" >&2
    exit 2
    ;;
esac
case ${TVF_TARVIK_LOOP:-ansi} in
  ansi | unicode) ;;
  *)
    echo "tarvik-wine: TVF_TARVIK_LOOP is ansi or unicode" >&2
    exit 2
    ;;
esac
# No Mono or Gecko installer dialogs while the prefix is being made: nothing here needs them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# xvfb-run -a takes the first free display from its start number; several runs starting at the
# same number at the same moment (other work trees on this machine) could pick the same one.
xvfb() { xvfb-run -n $((100 + RANDOM % 4000)) -a "$@"; }

exec 9>"$WINEPREFIX.lock"
flock 9

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "tarvik-wine: creating the Wine prefix $WINEPREFIX (first start is slow)" >&2
  xvfb bash -c 'wineboot --init && wineserver -w' >/dev/null 2>&1 || true
fi
# Without a window manager, Wine waits two seconds for one each time a managed window (every
# message box) is hidden; unmanaged windows need no such wait.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  xvfb bash -c 'wine reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f && wineserver -w' \
    >/dev/null 2>&1 || true
fi

# "MS Shell Dlg 2", the form's face, is Tahoma to Wine, and the caption buttons are drawn with
# Marlett. Debian's fonts-wine has Wine's own Tahoma, whose widths are those the form was laid
# out for, but this Wine does not look in its folder: the faces go into the prefix's Fonts.
for face in tahoma.ttf tahomabd.ttf marlett.ttf; do
  if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/$face" ]; then
    if [ -f "/usr/share/wine/fonts/$face" ]; then
      cp "/usr/share/wine/fonts/$face" "$WINEPREFIX/drive_c/windows/Fonts/"
    else
      echo "tarvik-wine: /usr/share/wine/fonts/$face is missing (Debian package fonts-wine):" \
        "captions will be drawn in a wider face" >&2
    fi
  fi
done

cd "$work"
xvfb -s "-screen 0 800x520x24" "$self" --inner "$bin" "$script" "$out" "$shot"
