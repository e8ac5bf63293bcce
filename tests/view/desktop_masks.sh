#!/usr/bin/env bash
# Number masks whose pictures hold more than the number (a currency sign,
# a percent sign, brackets for negatives, literal text) in the view
# command's desktop window on a virtual display: each masked cell shows its
# value through its mask; a digit typed into that picture with xdotool and
# Tab leave the value the new picture stands for in the row, which Ctrl+S
# saves and the database then holds.
#   desktop_masks.sh CLI SQLITE3 REPORT
set -euo pipefail
cli=$1 sqlite3=$2 report=$3
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_masks Xvfb xdotool
begin_test desktop_masks lv-masks

db=$dir/amounts.db
"$sqlite3" "$db" <<'SQL'
CREATE TABLE amounts(id INTEGER PRIMARY KEY, price REAL, rate REAL, weight REAL, balance REAL, fee DECIMAL(10,2));
INSERT INTO amounts VALUES (1, -1234.5, 0.125, 12.5, -7, 99.5);
SQL

start_display "$dir"
show=120    # seconds for the window to show or take the focus
polls=600   # tenths of a second for the row to come

# The masks, one a column of the report (x: where the column's cell is
# clicked), the picture each shows, where in it a "1" is typed, and the
# value the new picture stands for:
#   column   x    shown               at  typed                value
#   price    60   (Price $1,234.50)   8   (Price $11,234.50)   -11234.5
#   rate     180  12.50%              0   112.50%              1.125
#   weight   270  12.50 kg            0   112.50 kg            112.5
#   balance  360  (7.00)              1   (17.00)              -17
#   fee      470  EUR 99.50           4   EUR 199.50           199.5
cells=("60 8" "180 0" "270 0" "360 1" "470 4")
expected="-11234.5|1.125|112.5|-17|199.5"

row() {
  "$sqlite3" -cmd ".timeout 5000" "$db" \
    "SELECT printf('%g|%g|%g|%g|%g', price, rate, weight, balance, fee) FROM amounts WHERE id = 1"
}

"$cli" view "$report" --db "sqlite:$db" --size 600x200 2>"$dir/view.err" &
view=$!
title="$(basename "$report") - Lorvantine"
find_window "$title" "$show" "$show"

# A click puts the cell's editor there; Home and Right move the caret to the
# place, the digit goes in, Tab stores the value and moves on.
for cell in "${cells[@]}"; do
  read -r x at <<<"$cell"
  xdotool mousemove --window "$win" "$x" 12 click 1
  sleep 0.3
  xdotool key Home
  for _ in $(seq "$at"); do xdotool key Right; done
  xdotool type --delay 30 "1"
  xdotool key Tab
  sleep 0.3
done
[ "$(row)" = "-1234.5|0.125|12.5|-7|99.5" ] || fail "the row changed before the save: $(row)"
xdotool key ctrl+s
for _ in $(seq "$polls"); do [ "$(row)" = "$expected" ] && break; sleep 0.1; done
[ "$(row)" = "$expected" ] || fail "the row reads '$(row)', expected '$expected'"
xdotool key ctrl+w
wait_closed "$polls"
