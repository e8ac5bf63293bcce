#!/usr/bin/env bash
# The view command on a virtual display: a report over an SQLite database is
# opened in its desktop window, edited with keys and clicks sent by xdotool,
# and saved; the rows are then read back from the database.
#   1. A name edited in a text column with keys and typed text, Tab to the
#      check box, which the space key toggles, saved with Ctrl+S: the row
#      holds the typed name and the new flag; Ctrl+W then closes at once
#      (nothing pending).
#   2. A change left unsaved: Ctrl+W asks, Enter takes the default (save).
#   3. A change the database refuses (a trigger): the error is shown, the
#      window stays open and the row stays as it was; closing without saving
#      then leaves the database untouched.
#   4. A report whose retrieve needs an argument, opened without --arg: the
#      report's retrieval-argument dialog shows as a desktop window, the
#      value typed there and Enter retrieve that one row, which is then
#      edited and saved.
#   5. A report with a button that saves its rows as a file: the desktop's
#      save dialog shows; the path typed there and Enter write the rows.
#   6. Ctrl+P: the desktop's print dialog shows with the report's printer
#      ("Print to File", the only printer: the dialog has the file printer
#      alone) and its file in the documents folder; Enter prints there.
#   7. A report that asks for retrieval criteria: the drop-down list of a
#      criteria cell opens in a popup window of its own over the dialog; an
#      entry clicked there is the criterion the rows are retrieved with.
#   desktop_edit.sh CLI SQLITE3 REPORT ARGUMENT_REPORT SAVE_REPORT CRITERIA_REPORT
set -euo pipefail
cli=$1 sqlite3=$2 report=$3 argreport=$4 savereport=$5 critreport=$6
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_edit Xvfb xdotool
begin_test desktop_edit lv-view

db=$dir/people.db
"$sqlite3" "$db" <<'SQL'
CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, active INTEGER NOT NULL);
INSERT INTO people VALUES (1, 'Ada', 1), (2, 'Grace', 0), (3, 'Linus', 1);
CREATE TRIGGER third_is_locked BEFORE UPDATE ON people WHEN OLD.id = 3
BEGIN SELECT RAISE(ABORT, 'row 3 is locked'); END;
SQL

start_display "$dir"
# Printing to files only (no print server is asked), documents in a folder of
# the test's.
mkdir -p "$dir/config/gtk-3.0" "$dir/documents"
printf '[Settings]\ngtk-print-backends=file\n' >"$dir/config/gtk-3.0/settings.ini"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$dir/documents" >"$dir/config/user-dirs.dirs"

# Every wait ends as soon as what it waits for has come; the limits are long
# so that a slow build (the sanitizers') on a loaded machine gets there too.
show=120    # seconds for a window or dialog to show or take the focus
polls=600   # tenths of a second for a row, a file or a closing to come

title="$(basename "$report") - Lorvantine"
# The report window is 600 x 300; rows are 24 pixels under a 24-pixel
# header, the check box column starts at x 210.
start_view() {
  "$cli" view "$report" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
  view=$!
  find_view "$title"
}
find_view() { find_window "$1" "$show" "$show"; }
row() { "$sqlite3" -cmd ".timeout 5000" "$db" "SELECT name || '|' || active FROM people WHERE id = $1"; }
# Waits for a row to read as expected.
expect_row() {
  for _ in $(seq "$polls"); do [ "$(row "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "row $1 reads '$(row "$1")', expected '$2'"
}
wait_dialog() {
  timeout "$show" xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null || fail "no '$1' dialog"
}
# Presses Enter in a desktop dialog until FILE has been written: an Enter
# that comes while the dialog still reads a folder or its printers is taken
# by it, so Enter is pressed again (at most three times) while no file has
# come.
enter_until_written() {
  for _ in 1 2 3; do
    sleep 0.5
    xdotool key Return
    for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.1; done
  done
  return 1
}
cell() {  # cell ROW X: a click on row ROW at x X of the window
  xdotool mousemove --window "$win" "$2" $((24 + 24 * ($1 - 1) + 12)) click 1
}

# 1. A click into row 2's name puts the editor there; End, Backspace and
#    typed text (through the window's input method; the check mark is no key
#    of the keyboard map) make "Grace" into "Grace Hopper ✓". Tab accepts it
#    and moves to the check box, space toggles that.
start_view
cell 2 100
xdotool key End BackSpace
xdotool type --delay 30 "e Hopper ✓"
xdotool key Tab
xdotool key space
sleep 0.5
[ "$(row 2)" = "Grace|0" ] || fail "row 2 changed before the save"
xdotool key ctrl+s
# xdotool types the check mark by binding it to a spare key for one key
# press and unbinding it at once; on a loaded machine the window may read
# the key after the unbinding and get no character. Only that loss (the
# row saved with everything but the check mark) is typed again.
for _ in 1 2 3; do
  for _ in $(seq "$polls"); do
    case "$(row 2)" in "Grace Hopper ✓|1" | "Grace Hopper |1") break ;; esac
    sleep 0.1
  done
  [ "$(row 2)" = "Grace Hopper |1" ] || break
  echo "desktop_edit: the check mark key was lost on the display; typing it again" >&2
  cell 2 100
  xdotool key End
  xdotool type --delay 200 "✓"
  sleep 0.5
  xdotool key Tab ctrl+s
done
expect_row 2 "Grace Hopper ✓|1"
xdotool key ctrl+w
wait_closed "$polls"

# 2. A click on row 1's check box, then Ctrl+W: the default answer saves.
start_view
cell 1 230
sleep 0.5
xdotool key ctrl+w
wait_dialog "Unsaved changes"
xdotool key Return
wait_closed "$polls"
expect_row 1 "Ada|0"

# 3. The database refuses row 3's change.
start_view
cell 3 230
xdotool key ctrl+s
wait_dialog "Database error"
grep -q "row 3 is locked" "$dir/view.err" || fail "the database's error was not shown"
xdotool key Return
sleep 0.5
kill -0 "$view" 2>/dev/null || fail "the window closed after a refused save"
[ "$(row 3)" = "Linus|1" ] || fail "row 3 changed although the update was refused"
xdotool key ctrl+w
wait_dialog "Unsaved changes"
xdotool key alt+w
wait_closed "$polls"
[ "$(row 3)" = "Linus|1" ] || fail "row 3 changed after closing without saving"
[ "$(row 1)|$(row 2)" = "Ada|0|Grace Hopper ✓|1" ] || fail "other rows changed: $(row 1) $(row 2)"

# 4. No --arg: the value goes into the report's own dialog (its first value
#    field has the keyboard); Enter retrieves row 2 alone, shown as the
#    window's first row, whose check box is then toggled and saved.
"$cli" view "$argreport" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
view=$!
dialog=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Specify Retrieval Arguments\$" | head -n1) ||
  fail "the retrieval-argument dialog did not show"
timeout "$show" xdotool windowfocus --sync "$dialog" || fail "the dialog took no focus"
xdotool type --delay 30 "2"
xdotool key Return
find_view "$(basename "$argreport") - Lorvantine"
xdotool search --onlyvisible --name "^Specify Retrieval Arguments\$" >/dev/null && fail "the dialog stayed open"
cell 1 230
xdotool key ctrl+s
expect_row 2 "Grace Hopper ✓|0"
xdotool key ctrl+w
wait_closed "$polls"
[ "$(row 1)|$(row 3)" = "Ada|0|Linus|1" ] || fail "other rows changed: $(row 1) $(row 3)"

# 5. The report's "Save As" button (x 300 to 380 in the header) opens the
#    desktop's save dialog, whose name field has the keyboard. The path is
#    typed whole; Enter saves.
"$cli" view "$savereport" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
view=$!
find_view "$(basename "$savereport") - Lorvantine"
xdotool mousemove --window "$win" 340 12 click 1
save=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Save As\$" | head -n1) || fail "no save dialog"
timeout "$show" xdotool windowfocus --sync "$save" || fail "the save dialog took no focus"
xdotool type --delay 30 "$dir/rows.txt"
enter_until_written "$dir/rows.txt" || fail "the rows were not saved through the save dialog"
for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^Save As\$" >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Save As\$" >/dev/null && fail "the save dialog stayed open"
# Saved as text with the headers (the type the report preselects), in UTF-16.
rows=$(iconv -f UTF-16 -t UTF-8 "$dir/rows.txt" | tr -d '\r')
[ "$rows" = "$(printf 'id\tname\tactive\n1\tAda\t0\n2\tGrace Hopper ✓\t0\n3\tLinus\t1')" ] ||
  fail "the saved rows read: $rows"

# 6. Ctrl+P in the same window: the print dialog, Enter prints to the file.
timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+p
print=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Print\$" | head -n1) || fail "no print dialog"
timeout "$show" xdotool windowfocus --sync "$print" || fail "the print dialog took no focus"
printed="$dir/documents/output.pdf"
enter_until_written "$printed" || fail "nothing was printed to $printed"
pdftotext "$printed" - | grep -q "Grace Hopper" || fail "the printed file does not show the rows"
timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+w
wait_closed "$polls"

# 7. The criteria dialog opens with the keyboard in the "active" column's
#    criteria cell, a drop-down list of "Inactive" and "Active". F4 opens the
#    list in a popup window of its own; a click on its first entry picks
#    "Inactive", OK retrieves the inactive rows newest first: row 2 is the
#    window's first row (without the criterion it would be row 3). Its name
#    is edited and saved.
"$cli" view "$critreport" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
view=$!
dialog=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Specify Retrieval Criteria\$" | head -n1) ||
  fail "the retrieval-criteria dialog did not show"
timeout "$show" xdotool windowfocus --sync "$dialog" || fail "the dialog took no focus"
xdotool key F4
# The list's window has no title of its own: the program's name.
list=$(timeout "$show" xdotool search --sync --onlyvisible --name "^lorvantine\$" | head -n1) ||
  fail "the criteria cell's list did not open"
# Its first entry: the entries are a text line high from the top.
xdotool mousemove --window "$list" 20 6 click 1
for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^lorvantine\$" >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name "^lorvantine\$" >/dev/null && fail "the list stayed open after the click"
# OK: the dialog's first button at the right (dialog units 266, 4, 40 x 14).
xdotool mousemove --window "$dialog" 429 18 click 1
find_view "$(basename "$critreport") - Lorvantine"
cell 1 100
xdotool key End
xdotool type --delay 30 "!"
xdotool key Tab ctrl+s
expect_row 2 "Grace Hopper ✓!|0"
xdotool key ctrl+w
wait_closed "$polls"
[ "$(row 1)|$(row 3)" = "Ada|0|Linus|1" ] || fail "other rows changed: $(row 1) $(row 3)"
