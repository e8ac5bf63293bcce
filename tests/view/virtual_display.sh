# Sourced by the desktop tests: the tools they need, a folder and a virtual
# display of their own, the failure report, and the waits for the view's
# window to show and to close.

# need_tools WHO TOOL...: stops the test when a tool is missing.
need_tools() {
  local who=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$who: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
}

# begin_test NAME PREFIX: the test's folder $dir (PREFIX names it), removed
# at the end. The processes the test keeps in $locker, $view and $xvfb are
# ended then, in that order, whatever way the test ends.
begin_test() {
  test_name=$1
  dir=$(mktemp -d "${TMPDIR:-/tmp}/$2-XXXXXX")
  xvfb= view= locker=
  trap end_test EXIT
}
end_test() {
  local pid
  for pid in "$locker" "$view" "$xvfb"; do
    [ -n "$pid" ] || continue
    # A killed process's status is no failure of the clean-up.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
}

# fail TEXT: the test fails with TEXT, followed by what the view wrote to
# its standard error ($dir/view.err).
fail() {
  echo "$test_name: $*" >&2
  [ -f "$dir/view.err" ] && sed 's/^/  view: /' "$dir/view.err" >&2
  exit 1
}

# start_display FOLDER: starts Xvfb, which writes its number once it is
# ready, and points DISPLAY at it. The display ends with the test even when
# the test is killed (a test timeout skips the trap). The toolkit gets
# settings of the test's own, in FOLDER/config, and no settings service.
start_display() {
  local folder=$1
  setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
    3>"$folder/display" 2>"$folder/xvfb.err" &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || fail "Xvfb did not start: $(cat "$folder/xvfb.err")"
  export DISPLAY=":$(cat "$folder/display")"
  export GSETTINGS_BACKEND=memory XDG_CONFIG_HOME="$folder/config"
  mkdir -p "$folder/config"
}

# find_window TITLE SHOW FOCUS: waits up to SHOW seconds for the visible
# window titled TITLE, keeps it in $win, and up to FOCUS seconds for it to
# take the keyboard.
find_window() {
  win=$(timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) || fail "the window '$1' did not show"
  timeout "$3" xdotool windowfocus --sync "$win" || fail "the window took no focus"
}

# wait_closed TENTHS: waits up to TENTHS tenths of a second for the view
# ($view) to end; its exit status must be 0.
wait_closed() {
  for _ in $(seq "$1"); do kill -0 "$view" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$view" 2>/dev/null && fail "the window did not close"
  wait "$view" || fail "the view ended with status $?"
  view=
}

# save_rows_as FILE: the desktop's "Save As" dialog that the report's Save
# Rows As button opened takes FILE's path; Enter is pressed until the file
# has been written (an Enter that comes while the dialog still reads a
# folder is taken by it), then the dialog closes and the window ($win) has
# the keyboard again. Waits as $show and $polls say.
save_rows_as() {
  local file=$1 save
  save=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Save As\$" | head -n1) || fail "no save dialog"
  timeout "$show" xdotool windowfocus --sync "$save" || fail "the save dialog took no focus"
  xdotool type --delay 30 "$file"
  for _ in 1 2 3; do
    sleep 0.5
    xdotool key Return
    for _ in $(seq 200); do [ -s "$file" ] && break 2; sleep 0.1; done
  done
  [ -s "$file" ] || fail "the rows were not saved to $file"
  for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^Save As\$" >/dev/null || break; sleep 0.1; done
  timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus back"
}

# saved_ids FILE: the first column of rows saved as text with a header row
# (in UTF-16), comma-separated.
saved_ids() {
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | tail -n +2 | cut -f1 | paste -sd, -
}

# window_dump FILE [WINDOW]: the window's pixels ($win by default) as the X
# server holds them, in xwd's dump form (window_pixels.py reads it).
window_dump() {
  xwd -silent -id "${2:-$win}" -out "$1" || fail "the window's pixels could not be read"
}

# print_to_file FOLDER: Ctrl+P in the window ($win) and, in the desktop's
# print dialog, a click on its "Print to File" row (the dialog then offers
# output.pdf in the view's working folder, FOLDER) and Enter; waits for the
# document, which it leaves as FOLDER/printed.pdf, and for the window to
# have the keyboard again.
print_to_file() {
  local dialog
  rm -f "$1/output.pdf" "$1/printed.pdf"
  timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus"
  xdotool key ctrl+p
  dialog=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Print\$" | head -n1) || fail "no print dialog"
  timeout "$show" xdotool windowfocus --sync "$dialog" || fail "the print dialog took no focus"
  sleep 0.5
  xdotool mousemove --window "$dialog" 80 88 click 1
  sleep 0.5
  xdotool key Return
  for _ in $(seq "$polls"); do pdfinfo "$1/output.pdf" >/dev/null 2>&1 && break; sleep 0.1; done
  pdfinfo "$1/output.pdf" >/dev/null 2>&1 || fail "nothing was printed to $1/output.pdf"
  mv "$1/output.pdf" "$1/printed.pdf"
  timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus back"
}
