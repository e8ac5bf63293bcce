#!/usr/bin/env bash
# The sort dialog of the view command's desktop window on a virtual display,
# worked by keys alone (xdotool): the report's "&Sort" button (Alt+S) opens
# it; Tab goes round the two lists and the buttons; in the source list the
# arrows pick a column, Enter or Alt+A (the Add button) make it a key; in
# the keys list the arrows pick a key, Space flips its direction and Enter
# removes it; a key's Modify Expression dialog cancelled gives the keyboard
# back to the keys list; Enter on OK sorts. The rows, saved by the report's "Save &As"
# button (Alt+A in the window), come in the order SQL gives for the same keys.
# Then from inside the in-place editor: Alt+S opens the sort dialog as well,
# and Escape, with nothing typed, leaves the editor (End then goes to the
# row's last item, a check box, which Space ticks off and Ctrl+S saves).
# Two quick clicks on the Append button append two rows.
#   desktop_sort.sh CLI SQLITE3 REPORT
set -euo pipefail
cli=$1 sqlite3=$2 report=$3
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_sort Xvfb xdotool iconv
begin_test desktop_sort lv-sort

db=$dir/people.db
"$sqlite3" "$db" <<'SQL'
CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, active INTEGER NOT NULL);
INSERT INTO people VALUES (1, 'Grace', 1), (2, 'Ada', 0), (3, 'Linus', 1), (4, 'Ken', 0), (5, 'Ken', 1);
SQL

start_display "$dir"
show=120    # seconds for a window or dialog to show or take the focus
polls=600   # tenths of a second for a file or a closing to come

"$cli" view "$report" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
view=$!
find_window "$(basename "$report") - Lorvantine" "$show" "$show"
keys() { xdotool key --delay 150 "$@"; sleep 0.3; }

keys alt+s
sort=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Specify Sort Columns\$" | head -n1) ||
  fail "Alt+S opened no sort dialog"
timeout "$show" xdotool windowfocus --sync "$sort" || fail "the sort dialog took no focus"
# The source list has the keyboard ("id" current). Tab goes round the keys
# list, OK, Cancel, Add and Remove back to it.
keys Tab Tab Tab Tab Tab Tab
# "id" added and removed again: Enter in each list.
keys Return Tab Return
# Back in the source list: "name" by Enter, "active" by Alt+A.
keys shift+Tab Down Return Down alt+a
# A double-click on the first key ("name", at 200, 60 of the dialog) opens
# the Modify Expression dialog; Escape cancels it and the keys list has the
# keyboard again, "name" current: Space makes it descending; Tab to OK,
# Enter.
xdotool mousemove --window "$sort" 200 60 click --repeat 2 --delay 80 1
modify=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Modify Expression\$" | head -n1) ||
  fail "a double-click on a key opened no Modify Expression dialog"
timeout "$show" xdotool windowfocus --sync "$modify" || fail "the Modify Expression dialog took no focus"
keys Escape
timeout "$show" xdotool windowfocus --sync "$sort" || fail "the sort dialog took no focus back"
keys space Tab Return
for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^Specify Sort Columns\$" >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Specify Sort Columns\$" >/dev/null && fail "the sort dialog stayed open"

# The sorted rows saved through the desktop's save dialog.
timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus back"
file=$dir/rows.txt
keys alt+a
save_rows_as "$file"
got=$(saved_ids "$file")
want=$("$sqlite3" "$db" "SELECT group_concat(id, ',') FROM (SELECT id FROM people ORDER BY name DESC, active)")
[ "$got" = "$want" ] || fail "the rows come as $got, sorted by name descending and active as $want"

# The first row (Linus, id 3) has its name at (100, 36): a click puts the
# editor there.
xdotool mousemove --window "$win" 100 36 click 1
sleep 0.3
keys alt+s
sort=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Specify Sort Columns\$" | head -n1) ||
  fail "Alt+S in the editor opened no sort dialog"
timeout "$show" xdotool windowfocus --sync "$sort" || fail "the sort dialog took no focus"
keys Escape
for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^Specify Sort Columns\$" >/dev/null || break; sleep 0.1; done
timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus back"
xdotool mousemove --window "$win" 100 36 click 1
sleep 0.3
keys Escape End space ctrl+s
row() { "$sqlite3" -cmd ".timeout 5000" "$db" "SELECT name || '|' || active FROM people WHERE id = 3"; }
for _ in $(seq "$polls"); do [ "$(row)" = "Linus|0" ] && break; sleep 0.1; done
[ "$(row)" = "Linus|0" ] || fail "Escape, End and Space from the editor left row 3 as $(row), not Linus|0"

# Two clicks 0.15 seconds apart on Append (at 520, 12), a double-click to
# the window, append two rows: the rows saved are the five and two empty
# ones.
xdotool mousemove --window "$win" 520 12 click --repeat 2 --delay 150 1
sleep 0.5
file=$dir/appended.txt
keys alt+a
save_rows_as "$file"
[ "$(saved_ids "$file")" = "3,4,5,1,2,," ] || fail "two clicks on Append left the rows $(saved_ids "$file")"

xdotool key ctrl+w
wait_closed "$polls"
