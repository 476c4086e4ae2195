#!/usr/bin/env bash
# End to end through a real terminal: tvterm (what ./run demo starts) with the plug-in built
# for the terminal, driven by tmux in a detached session of fixed size on a private socket.
#   demo_e2e.sh TVTERM PLUGIN
# Every wait polls the screen with a timeout, so a slow machine only makes the test slower.
set -euo pipefail
tvterm=$1
plugin=$2

if ! command -v tmux >/dev/null; then
  echo "tmux is not installed (./run test installs it)" >&2
  exit 77
fi

export LC_ALL=C.UTF-8  # ${#line} counts the frame's characters, not their bytes
unset TMUX  # run from inside a tmux session too: the private server is another one
work=$(mktemp -d)
socket=tvterm-e2e-$$
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p -t demo >&2 || true
  if [ -s "$work/stderr" ]; then
    echo "--- tvterm's standard error ---" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

screen() { tm capture-pane -p -t demo; }
# The screen with attributes, for the highlighted selection.
screen_attrs() { tm capture-pane -p -e -t demo; }

# wait_for TEXT [SECONDS]: until TEXT is on the screen.
wait_for() {
  local deadline=$((SECONDS + ${2:-15}))
  while ! screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "waited for: $1"
    sleep 0.1
  done
}
# wait_gone TEXT [SECONDS]: until TEXT has left the screen.
wait_gone() {
  local deadline=$((SECONDS + ${2:-15}))
  while screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "waited for this to go: $1"
    sleep 0.1
  done
}
status() { screen | tail -n 1; }
# The column of the search window's left edge on the top row.
window_column() {
  local top
  top=$(screen | head -n 1)
  top=${top%%┌*}
  echo ${#top}
}
# until CMD succeeds, polling: until DESCRIPTION CMD...
until_ok() {
  local what=$1 deadline=$((SECONDS + 15))
  shift
  while ! "$@"; do
    [ $SECONDS -lt $deadline ] || fail "waited for: $what"
    sleep 0.1
  done
}
# Reverse video switched on before TEXT (alone or with bold: 7, 1;7), colour codes in between
# allowed.
highlighted() { screen_attrs | grep -qE $'\e\\[([0-9]+;)*7m(\e\\[[0-9;]*m)*'"$1"; }
status_has() { status | grep -qF -- "$1"; }
# The status line ends in TEXT and is no wider than the screen: nothing cut off at the edge.
status_ends_with() {
  local line width
  line=$(status)
  line=${line%"${line##*[! ]}"}
  width=$(tm display-message -p -t demo '#{window_width}')
  [[ $line == *"$1" ]] && [ "${#line}" -le "$width" ]
}
# The terminal's cursor, and the cell where TEXT starts on the screen (its first occurrence),
# as "COLUMN,ROW" from 0.
cursor() { tm display-message -p -t demo '#{cursor_x},#{cursor_y}'; }
cell_of() {
  local row=0 line
  while IFS= read -r line; do
    if [[ $line == *"$1"* ]]; then
      line=${line%%"$1"*}
      echo "${#line},$row"
      return
    fi
    row=$((row + 1))
  done < <(screen)
  echo "none"
}
# cursor_at TEXT RIGHT [DOWN]: the cursor stands RIGHT cells right of where TEXT starts, and
# DOWN rows below it.
cursor_at() {
  local at
  at=$(cell_of "$1")
  [ "$at" != none ] && [ "$(cursor)" = "$((${at%,*} + $2)),$((${at#*,} + ${3:-0}))" ]
}
keys() { tm send-keys -t demo "$@"; }
typed() { tm send-keys -t demo -l "$1"; }
# Empties the phrase box (the focus must be in it).
clear_phrase() {
  local i
  for i in $(seq 1 20); do keys BSpace; done
}
# start_demo WIDTH HEIGHT TERM: tvterm on the test document in a fresh session of that size; its
# exit status lands in $work/exit.
start_demo() {
  rm -f "$work/exit"
  tm kill-session -t demo 2>/dev/null || true  # gone already when tvterm quit
  tm new-session -d -s demo -x "$1" -y "$2" \
    "env LANG=C.UTF-8 TERM=$3 '$tvterm' --plugin '$plugin' '$work/doc.txt' 2>'$work/stderr'; echo \$? >'$work/exit'"
}
# quit_demo: Ctrl-Q, and tvterm must end with 0.
quit_demo() {
  keys C-q
  local deadline=$((SECONDS + 15))
  until [ -s "$work/exit" ]; do
    [ $SECONDS -lt $deadline ] || fail "Ctrl-Q did not quit"
    sleep 0.1
  done
  local code
  code=$(cat "$work/exit")
  [ "$code" = 0 ] || fail "tvterm exited with $code"
}

# --- Without a terminal there is a clear message instead of a garbled screen ----------------
if out=$("$tvterm" --plugin "$plugin" </dev/null 2>&1 >/dev/null); then
  fail "tvterm ran without a terminal"
fi
grep -qF "needs a terminal" <<<"$out" || fail "no clear message without a terminal: $out"

# --- The document: short lines, CR LF breaks, one number; far below, at the end of a long
# line, a word that only scrolling in both directions brings into view --------------------
{
  printf 'First line of the test document\r\nOrder 4711 was shipped on time\r\nLast line\r\n'
  for i in $(seq 1 200); do printf 'filler line %d\r\n' "$i"; done
  printf '%0300d Needle\r\n' 0
  printf 'Caf\351 au lait\r\n'  # Windows-1252, as the editor's text is
} >"$work/doc.txt"

start_demo 120 30 screen-256color

wait_for "Search:"
wait_for "[ Find ]"
# The check boxes read apart, though the second starts where the first one's pixels end.
wait_for "[x] Wrap at end of file [ ] Regex"
status | grep -qF "Sel 0-0" || fail "a fresh document has no selection"
# 120 columns are 600 pixels: the window's 291 pixels end 10 pixels left of the right edge,
# at x = 299, the cell 60.
[ "$(window_column)" = 60 ] || fail "the window is not at the top right: $(window_column)"

# --- The first screen says where typing goes: the focus on Find, the cursor on its caption,
# and the hints name the key to the phrase box; they follow the focus from there ------------
until_ok "the cursor on Find" cursor_at "[ Find ]" 2
until_ok "the first hint" \
  status_ends_with "Shift-Tab to the phrase box  Enter find  Tab next  Esc close  Ctrl-Q quit"
until_ok "Find in reverse video" highlighted '\[ '
keys BTab                     # from the Find button back to the phrase box
until_ok "the hints for the phrase box" \
  status_ends_with "type the phrase  Alt-F find  Enter new line  Tab next  Esc close  Ctrl-Q quit"
until_ok "the caret at the phrase box's start" cursor_at "│Search:" 1 1
highlighted '\[ ' && fail "Find still shows the focus"

# --- A regular expression: typed, Regex ticked, Find pressed -------------------------------
typed '[0-9]+'
keys Tab Tab Tab              # Find, Wrap, Regex
until_ok "the hints for a check box" \
  status_ends_with "Space tick  Tab next  Enter find  Esc close  Ctrl-Q quit"
until_ok "the cursor on Regex's mark" cursor_at "[ ] Regex" 1
keys Space                    # tick it
wait_for "[x] Regex"
keys BTab BTab Enter          # back to the button and press it
wait_for 'Sel 39-43  "4711"'
until_ok "the hit highlighted" highlighted 4711

# --- A phrase that is in the document nowhere ------------------------------------------------
keys BTab                     # the phrase box
clear_phrase
typed 'zebra'
keys M-f
wait_for "Could not find match"
until_ok "the hints for the message box" status_ends_with "Enter close the message"
keys Enter
wait_gone "Could not find match"
wait_for "Sel 43-43"          # the selection was removed, the caret stays
highlighted 4711 && fail "the removed selection is still highlighted"

# --- A malformed pattern: its error box, and the selection as it was -----------------------
clear_phrase
typed '(ab'
keys M-f
wait_for "Unmatched ()"
wait_for "(pos "
keys Enter
wait_gone "Unmatched ()"
status | grep -qF "Sel 43-43" || fail "the error changed the selection"

# --- Found again (wrap), then a resize keeps the phrase and the selection ---------------------
clear_phrase
typed 'O[a-z]+'
keys M-f
wait_for 'Sel 33-38  "Order"'
tm resize-window -t demo -x 80 -y 20
# The status moves to the new last row once the screen is redrawn.
until_ok "the redraw at 80 x 20" status_has 'Sel 33-38  "Order"'
wait_for "O[a-z]+"            # the phrase box still holds the phrase
wait_for "[x] Regex"
until_ok "the selection highlighted after the resize" highlighted Order
# The window keeps its place in pixels but is drawn where it fits: against the right edge.
[ "$(window_column)" = 22 ] || fail "the window is not kept on screen: $(window_column)"
[ "$(tm display-message -p -t demo '#{window_width}')" = 80 ] || fail "the window was not resized"

# --- A hit far down and far right is scrolled into view ----------------------------------
clear_phrase
typed 'Ne+dle'
keys M-f
wait_for 'Ln 204, Col 308'
# In view, and not under the search window: the row below the window shows it.
until_ok "the far hit highlighted" highlighted Needle
screen | sed -n 12p | grep -qF "Needle" || fail "the hit is not on the first row below the window"

# --- A letter beyond ASCII: typed as UTF-8, searched and shown as Windows-1252 ----------------
clear_phrase
typed 'Café'
keys M-f
wait_for 'Sel 3677-3681  "Café"'
until_ok "the accented hit highlighted" highlighted 'Café'
clear_phrase
typed 'Ne+dle'
keys M-f
wait_for 'Ln 204, Col 308'

# --- Esc closes the search window, F2 brings it back as it was; the key hints follow ------
# At 80 columns the phrase box's shorter hints fit whole at the status line's right end,
# beside the text found.
until_ok "the hints for the phrase box at 80 columns" \
  status_ends_with '"Needle"     Alt-F find  Tab next  Ctrl-Q quit'
keys Escape
wait_gone "Search:"
until_ok "the hints for the hidden window" \
  status_ends_with '"Needle"       F2 search  Ctrl-Q quit'
status_has "Esc close" && fail "the hints still offer Esc with the window hidden"
keys F2
wait_for "Search:"
wait_for "Ne+dle"
wait_for "[x] Regex"
until_ok "the hints for the shown window again" status_ends_with "Alt-F find  Tab next  Ctrl-Q quit"

# --- PgDn stops where End does, the last line on the last row, never past the document's end -
keys Escape
wait_gone "Search:"
keys End
until_ok "End shows the last line" eval 'screen | grep -qF "Caf"'
at_end=$(screen)
keys Home
wait_gone "Caf"
for i in $(seq 1 30); do keys NPage; done
until_ok "PgDn as far as End" eval '[ "$(screen)" = "$at_end" ]'
keys NPage Down
sleep 0.3
[ "$(screen)" = "$at_end" ] || fail "PgDn or Down moved past the end"

# --- Ctrl-Q quits ---------------------------------------------------------------------------
quit_demo

# --- A terminal without colours and without a Shift-Tab key in its description ---------------
start_demo 100 24 vt100
wait_for "Search:"
keys BTab
typed 'shipped'
keys M-f
wait_for 'Sel 48-55  "shipped"'
until_ok "the hit in reverse video without colours" highlighted shipped
quit_demo

# --- 80 x 24, a hit near the document's start that would lie under the window: scrolled
# sideways, so that it ends just left of the window -------------------------------------------
start_demo 80 24 screen-256color
wait_for "Search:"
# 80 columns are 400 pixels: the window's 291 pixels end 10 pixels left of the edge, at cell 20.
[ "$(window_column)" = 20 ] || fail "the window is not at the top right: $(window_column)"
keys BTab
typed 'shipped'
keys M-f
wait_for 'Sel 48-55  "shipped"'
# "shipped" takes the columns 15 to 21 of the second line; the window starts at 20.
until_ok "the line scrolled sideways" eval 'screen | sed -n 2p | grep -q "^der 4711 was shipped"'
until_ok "the hit highlighted beside the window" highlighted shipped
until_ok "the hints whole at 80 columns" status_ends_with "Alt-F find  Tab next  Ctrl-Q quit"
quit_demo
echo "PASS"
