#!/usr/bin/env bash
# The example reports in the view command's desktop window on a virtual
# display, over the sample database, edited with keys and clicks sent by
# xdotool; the rows are read back from the database.
#   1. The employee form: a hire date in the future and a salary of 0 are
#      refused with the column's message when the item is left (Tab) and
#      when the form is saved (Ctrl+S); the database keeps its values. The
#      values typed again are saved.
#   2. The employee badges: a click on a column inside the card and its
#      group boxes puts the editor there, and Tab enters the report at its
#      first item; what is typed is saved into the column.
#   3. The employee form: the hire date left for the last name and clicked
#      again takes the typing (no editor stays behind over the item left).
#   4. The employee form saved while another program holds the database
#      locked: the error says that the database is locked (not that it
#      cannot connect) and the change stays; saved again once the lock is
#      gone.
#   5. The employee badges: the Manager column's drop-down report (the
#      names beside the report) opens with F4 on the manager's row, marked,
#      while the face keeps showing the name, and picks a manager with Down
#      and Return; the view warns of nothing drop-down. Without that report
#      beside it the view warns on standard error, naming it.
#   6. A report whose drop-down report exists nowhere: each command that
#      reads it (check, run, render, print, export as HTML, an HTML page
#      and XHTML, serve) succeeds as before and says once on standard
#      error which report was not found.
#   7. The department staff, its child report given an update table and a
#      title that takes input: a child row's title typed in the window of
#      the child rows (a double-click opens it) is saved by Ctrl+S, though
#      the departments themselves are not updated.
#   8. The employee form with a long message title: the message box is
#      wide enough for its caption beside the title bar's buttons, so that a
#      window manager shows the caption whole.
#   desktop_examples.sh CLI SQLITE3 EXAMPLES_FOLDER
set -euo pipefail
cli=$1 sqlite3=$2 examples=$3
. "$(dirname "$0")/virtual_display.sh"
need_tools desktop_examples Xvfb xdotool
begin_test desktop_examples lv-examples

db=$dir/sample.db
"$sqlite3" "$db" <"$examples/sample.sql"
# The badges' pictures come from the examples' folder; a lock is waited for
# a tenth of a second.
printf '[Lorvantine]\nPictureFolders=%s/pictures\n[Database]\nSQLiteBusyTimeout=100\n' "$examples" >"$dir/lorvantine.ini"
export LORVANTINE_INI="$dir/lorvantine.ini"

start_display "$dir"

# start_view REPORT WIDTHxHEIGHT [--arg ...]: the window, with the keyboard.
# REPORT is an example's name or a path.
start_view() {
  local report=$1 size=$2 path=$1
  shift 2
  [[ $report == */* ]] || path=$examples/$report
  # The pictures' names are relative to the project folder. The messages
  # are appended, so that the file can be emptied meanwhile.
  : >"$dir/view.err"
  (cd "$examples/.." && exec "$cli" view "$path" --db "sqlite:$db" --size "$size" "$@") 2>>"$dir/view.err" &
  view=$!
  find_window "${report##*/} - Lorvantine" 60 30
}
close_view() {
  timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
  xdotool key ctrl+w
  wait_closed 300
}
value() { "$sqlite3" -cmd ".timeout 5000" "$db" "SELECT $1 FROM employees WHERE emp_id = ${2:-101}"; }
expect_value() {  # expect_value EXPRESSION EXPECTED: waits for the database to read so
  for _ in $(seq 300); do [ "$(value "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$1 reads '$(value "$1")', expected '$2'"
}
# Waits for the report's message box that says TEXT: the view writes each
# box's caption and text to its standard error as it shows it. Enter closes
# the box.
answer_message() {
  local caption=
  for _ in $(seq 300); do
    caption=$({ grep -aF -- ": $1" "$dir/view.err" || true; } | tail -n1 |
      sed -n 's/^lorvantine view: \([^:]*\): .*/\1/p')
    [ -n "$caption" ] && break
    sleep 0.1
  done
  [ -n "$caption" ] || fail "no message saying '$1'"
  close_box "$caption"
}
# Waits for the desktop's error dialog of a refused save, which says why
# (on standard error too); Enter closes it.
answer_save_error() {
  for _ in $(seq 300); do grep -aq "the changes were not saved" "$dir/view.err" && break; sleep 0.1; done
  close_box "Database error"
}
close_box() {
  local box
  box=$(timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) || fail "no '$1' box"
  timeout 30 xdotool windowfocus --sync "$box" || fail "the '$1' box took no focus"
  xdotool key Return
  for _ in $(seq 300); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^$1\$" >/dev/null && fail "the '$1' box stayed open"
  : >"$dir/view.err"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.3; }
retype() { xdotool key Home shift+End; xdotool type --delay 30 "$1"; }

# 1. The employee form (600 x 360, a 36-pixel header): the hire date at
#    (160, 168), the salary at (170, 196).
start_view employee_form.lxs 600x360 --arg emp=101
click 160 168
retype 20300101
xdotool key Tab
answer_message "The hire date cannot lie in the future."
[ "$(value hire_date)" = "2011-03-14" ] || fail "the refused hire date reached the database"
xdotool key ctrl+s
answer_message "The hire date cannot lie in the future."
answer_save_error
[ "$(value hire_date)" = "2011-03-14" ] || fail "the refused hire date was saved"
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
retype 20190121
xdotool key Tab
click 170 196
retype 0
xdotool key ctrl+s
answer_message "Item '0' does not pass validation test."
answer_save_error
[ "$(value "printf('%.2f', salary)")" = "98000.00" ] || fail "the refused salary was saved"
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
retype 61000
xdotool key Tab ctrl+s
expect_value "hire_date || '|' || printf('%.2f', salary)" "2019-01-21|61000.00"
close_view

# 2. The employee badges (820 x 600, a 72-pixel header): the last name at
#    (300, 162) inside the card and the "Person" group box; Tab twice from
#    no current item reaches it too (the first name comes first).
start_view employee_badges.lxs 820x600
click 300 162
retype Marceau
xdotool key Tab ctrl+s
expect_value "first_name || '|' || last_name" "Alice|Marceau"
close_view
start_view employee_badges.lxs 820x600
xdotool key Tab Tab
retype Martin
xdotool key Tab ctrl+s
expect_value "first_name || '|' || last_name" "Alice|Martin"
close_view

# 3. The hire date, the last name at (200, 84), the hire date again; the
#    last name keeps what step 2 saved.
start_view employee_form.lxs 600x360 --arg emp=101
click 160 168
click 200 84
click 160 168
retype 20190314
xdotool key Tab ctrl+s
expect_value "hire_date || '|' || last_name" "2019-03-14|Martin"
close_view

# 4. Another program holds the database locked while the form saves.
start_view employee_form.lxs 600x360 --arg emp=101
click 200 140
retype Chief
xdotool key Tab
mkfifo "$dir/lock"
"$sqlite3" "$db" <"$dir/lock" >"$dir/lock.out" 2>&1 &
locker=$!
exec 4>"$dir/lock"
printf 'BEGIN EXCLUSIVE;\nSELECT '"'"'locked'"'"';\n' >&4
for _ in $(seq 300); do grep -q locked "$dir/lock.out" && break; sleep 0.1; done
grep -q locked "$dir/lock.out" || fail "the database could not be locked: $(cat "$dir/lock.out")"
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+s
for _ in $(seq 300); do grep -aq "not saved" "$dir/view.err" && break; sleep 0.1; done
grep -aq "the changes were not saved: database is locked" "$dir/view.err" ||
  fail "the refused save did not say that the database is locked"
grep -aq "Cannot connect" "$dir/view.err" && fail "a locked database was reported as a failed connection"
answer_save_error
printf 'COMMIT;\n' >&4
exec 4>&-
wait "$locker" || true
locker=
[ "$(value title)" = "Director" ] || fail "the title changed while the database was locked"
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key ctrl+s
expect_value title Chief
close_view

# 5. Bernard's badge (the second, 200 pixels below the first) has Alice
#    Moreau for manager; Emma Novak follows her in the names' order.
start_view employee_badges.lxs 820x600
grep -aq "drop-down report" "$dir/view.err" && fail "the badges warned of their drop-down report"
click 650 336
xdotool key F4
sleep 0.5
# The names open on Alice Moreau, the tenth, marked on the popup's last
# line (the screen's pixel row 482); the face keeps showing her name.
xwd -root -silent -out "$dir/open.xwd" || fail "the screen's pixels could not be read"
[ "$(python3 "$(dirname "$0")/window_pixels.py" room "$dir/open.xwd" 482)" != -1 ] ||
  fail "the opened names do not show the manager's row marked"
[ "$(python3 "$(dirname "$0")/window_pixels.py" ink "$dir/open.xwd" 410 330 140 14)" -gt 20 ] ||
  fail "the manager's face blanks while the names are open"
xdotool key Down Return
xdotool key ctrl+s
expect_value "(SELECT manager_id FROM employees WHERE emp_id = 102)" 202
close_view
mkdir "$dir/alone"
cp "$examples/employee_badges.lxs" "$dir/alone/"
start_view "$dir/alone/employee_badges.lxs" 820x600
grep -aq "the drop-down report 'employee_names' of column 'manager_id' cannot be found" "$dir/view.err" ||
  fail "the missing drop-down report was not named"
close_view

# 6. Each command's arguments after the report; serve is stopped once it
#    listens. The warning is said once, however many pages or rows meet it.
missing=$(dirname "$0")/manager_missing.lxs
commands=(
  "check"
  "run --db sqlite:$db"
  "render --db sqlite:$db --png $dir/pages"
  "print --db sqlite:$db --pdf $dir/missing.pdf"
  "export --db sqlite:$db --as html --out $dir/missing.html"
  "export --db sqlite:$db --as htmlpage --out $dir/missing-page"
  "export --db sqlite:$db --as xhtml --out $dir/missing-xhtml"
  "serve --db sqlite:$db --listen 127.0.0.1:0"
)
for command in "${commands[@]}"; do
  read -ra words <<<"$command"
  rc=0
  if [ "${words[0]}" = serve ]; then
    "$cli" "${words[0]}" "$missing" "${words[@]:1}" >"$dir/command.out" 2>"$dir/command.err" &
    served=$!
    for _ in $(seq 100); do grep -q "^listening on" "$dir/command.out" && break; sleep 0.1; done
    grep -q "^listening on" "$dir/command.out" || fail "$command: never listened"
    kill -TERM "$served"
    wait "$served" || rc=$?
  else
    "$cli" "${words[0]}" "$missing" "${words[@]:1}" >"$dir/command.out" 2>"$dir/command.err" || rc=$?
  fi
  [ "$rc" = 0 ] || fail "$command: exit $rc: $(cat "$dir/command.err")"
  [ "${words[0]}" != check ] || grep -q "manager_missing.lxs: compiled" "$dir/command.out" ||
    fail "check did not say that the report compiled"
  said=$(grep -c "lorvantine ${words[0]}: warning: the drop-down report 'departed_names' of column 'manager_id' cannot be found" \
    "$dir/command.err" || true)
  [ "$said" = 1 ] || fail "$command: the missing drop-down report was said $said times: $(cat "$dir/command.err")"
done

# 7. Chloe Lindqvist's row (emp_id 103), the first of the first department,
#    at (80, 160) of a 700 x 500 window; in the child rows' window her title
#    at (260, 41), its Close button at (447, 303).
mkdir "$dir/staff"
cp "$examples/department_staff.lxs" "$dir/staff/"
sed -e 's/ arguments=(("dept", number)))/ arguments=(("dept", number)) update="employees" updatewhere=0)/' \
  -e 's/name=title dbname="employees.title")/name=title dbname="employees.title" update=yes)/' \
  -e 's/^\(column(band=detail id=4 .*\))$/\1 tabsequence=10)/' \
  "$examples/department_employees.lxs" >"$dir/staff/department_employees.lxs"
grep -q 'update="employees"' "$dir/staff/department_employees.lxs" || fail "the child report was not given its update table"
start_view "$dir/staff/department_staff.lxs" 700x500
xdotool mousemove --window "$win" 80 160 click --repeat 2 --delay 80 1
rows=$(timeout 60 xdotool search --sync --onlyvisible --name "^department_employees of row 1\$" | head -n1) ||
  fail "a double-click opened no window of the child rows"
timeout 30 xdotool windowfocus --sync "$rows" || fail "the child rows took no focus"
xdotool mousemove --window "$rows" 260 41 click 1
sleep 0.3
retype Controller
xdotool key Tab
sleep 0.3
xdotool mousemove --window "$rows" 447 303 click 1
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus back"
xdotool key ctrl+s
expect_value "(SELECT title FROM employees WHERE emp_id = 103)" Controller
grep -aq "not saved" "$dir/view.err" && fail "the child's change was not saved: $(cat "$dir/view.err")"
close_view

# 8. The hire date of case 1 refused again, under a caption of 57
#    characters: at least 8 pixels a character and 60 for the title bar's
#    buttons.
caption="Quintalvaris Regional Staff Planning and Review Lorvantine"
sed "2s/^lorvantine(units=1 /lorvantine(units=1 message.title=\"$caption\" /" "$examples/employee_form.lxs" \
  >"$dir/form_titled.lxs"
grep -q "message.title=\"$caption\"" "$dir/form_titled.lxs" || fail "the form was not given its message title"
start_view "$dir/form_titled.lxs" 600x360 --arg emp=101
click 160 168
retype 20300101
xdotool key Tab
box=$(timeout 60 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n1) || fail "no '$caption' box"
width=$(xdotool getwindowgeometry --shell "$box" | sed -n 's/^WIDTH=//p')
[ "$width" -ge $((8 * ${#caption} + 60)) ] || fail "the message box is $width pixels wide, too narrow for its caption"
close_box "$caption"
timeout 30 xdotool windowfocus --sync "$win" || fail "the window took no focus"
xdotool key Escape
close_view
