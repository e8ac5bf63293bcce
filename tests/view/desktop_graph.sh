#!/usr/bin/env bash
# A graph of a report in the view command's desktop window on a virtual
# display, clicked with xdotool: each click raises the report's clicked
# event, whose graph functions tell the part, series and data point under
# the pointer, and the view writes them out.
#   1. A sweep of clicks across the columns of a one-series column graph
#      (values 30, 60 and 90): the data points 1, 2 and 3 of series 1 are hit
#      in that order, left to right, as part 2 (a data point).
#   2. Under the second column its category label answers as the axis's
#      tick label 2 (part 3); between the labels the category axis's strip
#      answers (part 10), left of the plot the value axis's (part 11).
#   3. Ctrl+G saves the clicked graph's data: its "Save Graph Data As"
#      dialog is the desktop's file chooser, and the file named there holds
#      one line per column (category and value) as UTF-16 text with a
#      header line; Escape in the chooser writes nothing.
#   4. A right click on the graph offers "Graph Properties...", which opens
#      the graph's property sheet; beside the graph nothing is offered.
#   desktop_graph.sh CLI SQLITE3 REPORT
set -euo pipefail
cli=$1 sqlite3=$2 report=$3
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_graph Xvfb xdotool
begin_test desktop_graph lv-graph

db=$dir/sales.db
"$sqlite3" "$db" <<'SQL'
CREATE TABLE sales(cat TEXT, amount REAL);
INSERT INTO sales VALUES ('A', 30), ('B', 60), ('C', 90);
SQL

start_display "$dir"

"$cli" view "$report" --db "sqlite:$db" --size 500x400 2>"$dir/view.err" &
view=$!
find_window "$(basename "$report") - Lorvantine" 30 120
sleep 0.5

# The answers so far (one line a click on the graph).
answers() { grep -c '^graph sales_graph: ' "$dir/view.err" || true; }
# Clicks at a point of the graph (the graph's corner is at 10, 10 of the
# window) and waits for its answer: "part P, series S, point N".
click() {
  local before
  before=$(answers)
  xdotool mousemove --window "$win" $((10 + $1)) $((10 + $2)) click 1
  for _ in $(seq 50); do [ "$(answers)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(answers)" -gt "$before" ] || fail "no answer for a click at $1,$2"
  grep '^graph sales_graph: ' "$dir/view.err" | tail -n1 | sed 's/^graph sales_graph: //'
}

# 1. Across the graph low in the plot, where every column stands.
hits=() xs=() ends=()
for x in $(seq 20 6 390); do
  answer=$(click "$x" 230)
  case "$answer" in
    "part 2, series 1, point "*) point=${answer##* }
      if [ "${#hits[@]}" -eq 0 ] || [ "${hits[-1]}" != "$point" ]; then hits+=("$point"); xs+=("$x"); fi
      ends[${#hits[@]} - 1]=$x ;;
  esac
done
[ "${hits[*]}" = "1 2 3" ] || fail "the columns answered points '${hits[*]}', not '1 2 3' from left to right"

# 2. Down from the second column: under the plot its category label "B"
#    (part 3, the axis's tick label 2); down between the first two columns,
#    the category axis's strip itself (part 10).
seen=""
for y in $(seq 262 3 298); do seen="$seen|$(click $(((xs[1] + ends[1]) / 2)) "$y")"; done
case "$seen" in *"|part 3, series 0, point 2"*) ;; *) fail "no tick label 2 under the second column: $seen" ;; esac
gap=$(((ends[0] + xs[1]) / 2))
seen=""
for y in $(seq 262 3 298); do seen="$seen|$(click "$gap" "$y")"; done
case "$seen" in *"|part 10, series 0, point "*) ;; *) fail "the category axis did not answer under the plot: $seen" ;; esac
# Left of the plot, the value axis (its line or its strip, part 11).
seen=""
for x in $(seq 20 3 95); do seen="$seen|$(click "$x" 245)"; done
case "$seen" in *"|part 11, series 0, point "*) ;; *) fail "the value axis did not answer: $seen" ;; esac

# 3. The graph's data through the desktop's file chooser.
chooser() {
  timeout 120 xdotool search --sync --onlyvisible --name '^Save Graph Data As$' | head -n1 ||
    fail "no file chooser showed for Ctrl+G"
}
timeout 120 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+g
dialog=$(chooser)
sleep 0.5
timeout 120 xdotool windowfocus --sync "$dialog" || true
xdotool key Escape
sleep 1
[ -z "$(ls "$dir"/*.txt 2>/dev/null)" ] || fail "a cancelled chooser wrote $(ls "$dir"/*.txt)"
timeout 120 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+g
dialog=$(chooser)
sleep 0.5
timeout 120 xdotool windowfocus --sync "$dialog" || true
# A name no file of the folder begins like, so that the chooser's completion
# offers nothing; it settles before Return.
xdotool type --delay 20 "$dir/points.txt"
sleep 1
xdotool key Return
# Waits end as soon as the file is there; the long limit is for slow builds.
for _ in $(seq 600); do [ -s "$dir/points.txt" ] && break; sleep 0.1; done
[ -s "$dir/points.txt" ] || fail "the chooser's file was not written"
python3 - "$dir/points.txt" <<'PY' || fail "the saved data is wrong"
import sys
text = open(sys.argv[1], "rb").read().decode("utf-16-le").lstrip("\ufeff")
rows = [line.split("\t") for line in text.splitlines() if line]
data = [(r[1], float(r[2])) for r in rows[1:]]
if len(rows) != 4 or data != [("A", 30.0), ("B", 60.0), ("C", 90.0)]:
    sys.exit("the file reads %r" % rows)
PY

# 4. A right click on the graph offers its menu; "Graph Properties..."
#    opens the property sheet as a window of its own, whose Escape closes
#    it; a right click beside the graph offers nothing.
sheet() { xdotool search --onlyvisible --name '^Graph Properties$' 2>/dev/null | head -n1 || true; }
timeout 120 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool mousemove --window "$win" 200 150 click 3
sleep 1
xdotool key Down Return
for _ in $(seq 300); do [ -n "$(sheet)" ] && break; sleep 0.1; done
[ -n "$(sheet)" ] || fail "no property sheet showed from the graph's menu"
timeout 120 xdotool windowfocus --sync "$(sheet)" || true
xdotool key Escape
for _ in $(seq 300); do [ -z "$(sheet)" ] && break; sleep 0.1; done
[ -z "$(sheet)" ] || fail "Escape did not close the property sheet"
timeout 120 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool mousemove --window "$win" 450 30 click 3
sleep 1
xdotool key Down Return
sleep 2
[ -z "$(sheet)" ] || fail "a right click beside the graph opened the property sheet"

xdotool key ctrl+w
wait_closed 100
echo ok
