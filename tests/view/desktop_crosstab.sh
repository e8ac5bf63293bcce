#!/usr/bin/env bash
# The sales crosstab example in the view command's desktop window on a
# virtual display, its lists changed in the "Crosstab Definition" dialog
# that Ctrl+T opens (items dragged with xdotool); the window's pixels
# (xwd) and its print to a file (the desktop's print dialog, pdftotext)
# are read after each change:
#   1. OK with the lists as they were: the rows keep their order (sorted by
#      region) in the window and in print.
#   2. Rows and columns swapped: print shows the quarters in order, as the
#      command line's run of the same lists lists them; swapped back (a
#      second round) and the window made smaller, the window shows what it
#      showed at first, every row drawn.
#   3. amount dragged to Values (two values): the header texts show in the
#      window and in print.
#   4. By keys alone: the dialog's lists are tab stops whose current item is
#      drawn selected (the value "sum(amount for crosstab)" whole) and it has
#      no Help button, the report having no help file; Delete in Values takes
#      the second value out, To Rows (Alt+W) and To Columns (Alt+C) swap the
#      keys, Enter in "Source Data" is OK: print shows what the swap by mouse
#      showed. Enter in Columns edits its item in the "Modify Expression"
#      dialog.
#   desktop_crosstab.sh CLI SQLITE3 EXAMPLES_FOLDER
set -euo pipefail
cli=$1 sqlite3=$2 examples=$3
here=$(dirname "$0")
. "$here/virtual_display.sh"
need_tools desktop_crosstab Xvfb xdotool xwd pdftotext pdfinfo python3
begin_test desktop_crosstab lv-crosstab

db=$dir/sample.db
"$sqlite3" "$db" <"$examples/sample.sql"
report=$examples/sales_by_region_quarter.lxs
start_display "$dir"
show=120    # seconds for a window or dialog to show or take the focus
polls=600   # tenths of a second for a file or a closing to come

# The window is 700 x 400. On this display its first column (the row keys)
# runs to x 90 and the report, headers to grand total, to y 141; the header
# bands fill y 0 to 30.
(cd "$dir" && exec "$cli" view "$report" --db "sqlite:$db" --size 700x400) 2>"$dir/view.err" &
view=$!
find_window "$(basename "$report") - Lorvantine" "$show" "$show"
sleep 0.5
pixels() { python3 "$here/window_pixels.py" "$@"; }
same_keys() {  # same_keys A B HEIGHT: the row-key column of two dumps
  pixels same "$1" "$2" 0 0 90 "$3" || fail "$4"
}
# The words of the last print line by line, on one line.
printed() { pdftotext -layout "$dir/printed.pdf" - | tr -s ' \n\f' '  ' | sed 's/^ //; s/ $//'; }
# The row key (PATTERN) that starts each printed line that starts with one.
printed_keys() { pdftotext -layout "$dir/printed.pdf" - | grep -oE "^ *$1" | tr -d ' ' | paste -sd, -; }

# The dialog over the window: its lists, in dialog pixels, are Source Data
# (rows 16 pixels apart from y 33) at x 30, Columns (first item at y 35),
# Rows (y 132) and Values (y 232) at x 300; its Help button would stand at
# x 447 to 522, y 75 to 96.
open_dialog() {
  timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus"
  xdotool key ctrl+t
  dialog=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Crosstab Definition\$" | head -n1) ||
    fail "Ctrl+T opened no crosstab dialog"
  timeout "$show" xdotool windowfocus --sync "$dialog" || fail "the crosstab dialog took no focus"
  sleep 0.5
}
close_dialog() {  # close_dialog KEY
  xdotool key "$1"
  for _ in $(seq "$polls"); do xdotool search --onlyvisible --name "^Crosstab Definition\$" >/dev/null || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^Crosstab Definition\$" >/dev/null && fail "the crosstab dialog stayed open"
  timeout "$show" xdotool windowfocus --sync "$win" || fail "the window took no focus back"
  sleep 1
}
drag() {  # drag X1 Y1 X2 Y2 in the dialog
  xdotool mousemove --window "$dialog" "$1" "$2" mousedown 1 sleep 0.3 \
    mousemove --window "$dialog" $((($1 + $3) / 2)) $((($2 + $4) / 2)) sleep 0.2 \
    mousemove --window "$dialog" "$3" "$4" sleep 0.3 mouseup 1
  sleep 0.5
}
swap() {  # the column key dragged to Rows, the row key to Columns
  open_dialog
  drag 300 35 320 160
  drag 300 132 320 50
  close_dialog Return
}

window_dump "$dir/first.xwd"
print_to_file "$dir"
first=$(printed)
regions='(Central|East|North|South|West)'
[ "$(printed_keys "$regions")" = "Central,East,North,South,West" ] ||
  fail "the first print lists $(printed_keys "$regions")"

# 1. OK with nothing changed.
open_dialog
close_dialog Return
window_dump "$dir/same.xwd"
same_keys "$dir/first.xwd" "$dir/same.xwd" 141 "OK with the lists unchanged moved the rows in the window"
print_to_file "$dir"
[ "$(printed)" = "$first" ] || fail "OK with the lists unchanged printed '$(printed)', at first '$first'"

# 2. Rows and columns swapped, and back.
swap
print_to_file "$dir"
swapped=$(printed)
want=$("$cli" run "$report" --db "sqlite:$db" --modify "lorvantine.crosstab.rows='quarter' lorvantine.crosstab.columns='region'" |
  cut -f1 | paste -sd, -)
[ "$want" = "Q1,Q2,Q3,Q4" ] || fail "run lists the quarters as $want"
[ "$(printed_keys 'Q[1-4]')" = "$want" ] || fail "swapped, print lists the quarters as $(printed_keys 'Q[1-4]')"
swap
xdotool windowsize "$win" 600 300
sleep 1
window_dump "$dir/back.xwd"
same_keys "$dir/first.xwd" "$dir/back.xwd" 141 "swapped back, the window does not show the rows it showed at first"

# 3. A second value: the header bands are three.
open_dialog
drag 30 66 320 260
close_dialog Return
window_dump "$dir/two.xwd"
[ "$(pixels ink "$dir/two.xwd" 0 0 600 48)" -gt 200 ] || fail "with two values the window shows no header texts"
print_to_file "$dir"
for text in "Sum Of Amount" Region Quarter Q1 Q4; do
  [[ " $(printed) " == *" $text "* ]] || fail "with two values print has no '$text': $(printed)"
done
[ "$(printed_keys "$regions")" = "Central,East,North,South,West" ] ||
  fail "with two values print lists $(printed_keys "$regions")"

# 4. The keys.
open_dialog
window_dump "$dir/dialog.xwd" "$dialog"
room=$(pixels room "$dir/dialog.xwd" 232)
[ "$room" -ge 10 ] || fail "the Values list does not show its current value whole ($room pixels to spare)"
[ "$(pixels ink "$dir/dialog.xwd" 447 75 75 21)" = 0 ] || fail "the dialog shows Help without a help file"
xdotool key --delay 200 Tab Tab Tab Down Delete shift+Tab shift+Tab shift+Tab
xdotool key --delay 200 Tab alt+w Tab Up alt+c shift+Tab shift+Tab
close_dialog Return
print_to_file "$dir"
[ "$(printed)" = "$swapped" ] || fail "swapped by keys, print shows '$(printed)', by mouse '$swapped'"
open_dialog
xdotool key --delay 200 Tab Return
modify=$(timeout "$show" xdotool search --sync --onlyvisible --name "^Modify Expression\$" | head -n1) ||
  fail "Enter in Columns opened no Modify Expression dialog"
timeout "$show" xdotool windowfocus --sync "$modify" || fail "the Modify Expression dialog took no focus"
xdotool key Escape
timeout "$show" xdotool windowfocus --sync "$dialog" || fail "the crosstab dialog took no focus back"
close_dialog Escape

xdotool key ctrl+w
wait_closed "$polls"
