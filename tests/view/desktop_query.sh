#!/usr/bin/env bash
# Query mode in the view command's desktop window on a virtual display: the
# report's Query button shows empty criteria rows, criteria are typed into
# the cells clicked with xdotool, Query and Retrieve then retrieve the rows
# they select, which the Save As button writes to a file. Each round's rows
# are those the same criteria select in SQL:
#   1. A fresh window: the first click goes to the second criteria row, the
#      next to the first; each row's text is a criterion of its own (the
#      rows are joined by "or").
#   2. A text typed into the first row, then Clear with the editor open: the
#      editor shows the emptied cell, so what is typed next is the first
#      row's whole criterion; a click on the second row moves the editor
#      there ("Engineer" and "Sales lead", not "EngineerSales lead").
#   desktop_query.sh CLI SQLITE3 REPORT
set -euo pipefail
cli=$1 sqlite3=$2 report=$3
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_query Xvfb xdotool iconv
begin_test desktop_query lv-query

db=$dir/staff.db
"$sqlite3" "$db" <<'SQL'
CREATE TABLE staff(id INTEGER PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL);
INSERT INTO staff VALUES (1, 'Ada', 'Engineer'), (2, 'Grace', 'Sales lead'), (3, 'Linus', 'Manager'),
  (4, 'Ken', 'Engineer'), (5, 'Barbara', 'Clerk'), (6, 'Dennis', 'Sales lead'), (7, 'Frances', 'Manager');
SQL

start_display "$dir"
show=120    # seconds for a window or dialog to show or take the focus
polls=600   # tenths of a second for a file or a closing to come

# The report window is 600 x 300; rows are 24 pixels under a 24-pixel
# header, the title column runs from x 180 to 300. The header's buttons:
# Query at x 350, Retrieve at 415, Clear at 480, Save As at 550.
"$cli" view "$report" --db "sqlite:$db" --size 600x300 2>"$dir/view.err" &
view=$!
find_window "$(basename "$report") - Lorvantine" "$show" "$show"
button() { xdotool mousemove --window "$win" "$1" 12 click 1; sleep 0.3; }
title_cell() { xdotool mousemove --window "$win" 240 $((24 + 24 * ($1 - 1) + 12)) click 1; sleep 0.3; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.3; }

# Query mode off, the rows retrieved and saved through the desktop's save
# dialog in FILE; their ids, comma-separated, must be those SQL's WHERE
# clause selects.
expect_retrieved() {
  local file=$dir/$1 where=$2 got want
  button 350
  button 415
  button 550
  save_rows_as "$file"
  got=$(saved_ids "$file")
  want=$("$sqlite3" "$db" "SELECT group_concat(id, ',') FROM (SELECT id FROM staff WHERE $where ORDER BY id)")
  [ -n "$want" ] || fail "the criteria of $1 select no rows in SQL"
  [ "$got" = "$want" ] || fail "$1: the retrieve gave the rows $got, SQL gives $want ($where)"
}

# 1. The second row first, then the first.
button 350
title_cell 2
type_text "Manager"
title_cell 1
type_text "Clerk"
expect_retrieved rows1.txt "title = 'Manager' OR title = 'Clerk'"

# 2. Query mode shows the criteria again; the first row's text is changed,
#    then cleared with the editor open.
button 350
title_cell 1
type_text "Man"
button 480
type_text "Engineer"
title_cell 2
type_text "Sales lead"
expect_retrieved rows2.txt "title = 'Engineer' OR title = 'Sales lead'"

xdotool key ctrl+w
wait_closed "$polls"
