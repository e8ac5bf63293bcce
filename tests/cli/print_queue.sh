#!/usr/bin/env bash
# Prints the grouped example to a print queue of a throw-away CUPS server:
# cupsd in a temporary folder, listening only on a Unix socket there, with
# one raw queue whose backend copies each job into a file. The job must
# arrive whole as PostScript that Ghostscript reads, with the report's
# values; an unknown queue and a server that does not answer are refused
# with exit status 1 and send nothing. With the host tests' binary, the
# desktop view's Print button must print to the server's default queue, and
# with the C host of print_paper.sh the semantic interface's Print of a
# report without a print file must too.
#   print_queue.sh CLI SQLITE3 SQL REPORT [HOST_TESTS [PRINT_PAPER]]
set -euo pipefail
cli=$1 sqlite3=$2 sql=$3 report=$4 host_tests=${5:-} print_paper=${6:-}
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || { echo "print_queue: cupsd is not installed (package cups-daemon)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/lv-cups-XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
chmod 755 "$dir"
mkdir -p "$dir"/{spool,tmp,cache,state,log,out,bin/backend}
chmod 777 "$dir/out" "$dir/tmp"
ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
ln -s /usr/lib/cups/filter "$dir/bin/filter"
cat > "$dir/bin/backend/lvfile" <<'SH'
#!/bin/sh
# Copies a job to the file its device URI names (whole, or not at all).
if [ $# -eq 0 ]; then echo 'direct lvfile "Unknown" "Lorvantine test file"'; exit 0; fi
out="${DEVICE_URI#lvfile:}"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi && mv "$out.part" "$out"
SH
chmod 755 "$dir/bin/backend/lvfile"
cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice No
ServerBin $dir/bin
DataDir /usr/share/cups
CONF
cat > "$dir/printers.conf" <<CONF
<DefaultPrinter lvtest>
DeviceURI lvfile:$dir/out/job.ps
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF
"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
pid=$!
for _ in $(seq 1 50); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
[ -S "$dir/cups.sock" ] || { cat "$dir/log/"* >&2; echo "print_queue: cupsd did not start" >&2; exit 1; }
export CUPS_SERVER=$dir/cups.sock

"$sqlite3" "$dir/sample.db" < "$sql"
args=("$report" --db "sqlite:$dir/sample.db" --arg "since=2024-01-01 00:00:00")

# An unknown queue: refused before anything is printed.
if "$cli" print "${args[@]}" --printer nosuchqueue 2>"$dir/err"; then
  echo "print_queue: an unknown queue was accepted" >&2; exit 1
fi
grep -q "the print server knows no queue 'nosuchqueue'" "$dir/err" || { cat "$dir/err" >&2; exit 1; }

"$cli" print "${args[@]}" --printer lvtest
for _ in $(seq 1 100); do [ -f "$dir/out/job.ps" ] && break; sleep 0.1; done
[ -f "$dir/out/job.ps" ] || { cat "$dir/log/error_log" >&2; echo "print_queue: no job arrived" >&2; exit 1; }
head -c 10 "$dir/out/job.ps" | grep -q '^%!PS-Adobe' || { echo "print_queue: the job is no PostScript" >&2; exit 1; }
ps2pdf -dSAFER "$dir/out/job.ps" "$dir/job.pdf"
pdfinfo "$dir/job.pdf" | grep -Eq '^Pages: +2$' || { pdfinfo "$dir/job.pdf" >&2; exit 1; }
text=$(pdftotext -layout "$dir/job.pdf" -)
for value in "Orders by sales person" "Daniel Reyes" "154,229.28"; do
  grep -qF "$value" <<<"$text" || { echo "print_queue: '$value' missing from the job" >&2; exit 1; }
done

# A PDF made through XSL-FO with xslfop.print: the PDF is written and the
# same pages, formatted as PostScript, reach the default queue as one job.
rm -f "$dir/out/job.ps"
{ cat "$report"; printf '\nexport.pdf(method=1 xslfop.print=\"1\")\n'; } > "$dir/fo_print.lxs"
"$cli" export "$dir/fo_print.lxs" --db "sqlite:$dir/sample.db" --arg "since=2024-01-01 00:00:00" \
  --as pdf --out "$dir/fo_print.pdf"
grep -qF "Daniel Reyes" <<<"$(pdftotext -layout "$dir/fo_print.pdf" -)" ||
  { echo "print_queue: the XSL-FO PDF lacks the rows" >&2; exit 1; }
for _ in $(seq 1 100); do [ -f "$dir/out/job.ps" ] && break; sleep 0.1; done
[ -f "$dir/out/job.ps" ] || { cat "$dir/log/error_log" >&2; echo "print_queue: the XSL-FO print job did not arrive" >&2; exit 1; }
ps2pdf -dSAFER "$dir/out/job.ps" "$dir/fo_job.pdf"
grep -qF "Daniel Reyes" <<<"$(pdftotext -layout "$dir/fo_job.pdf" -)" ||
  { echo "print_queue: the XSL-FO print job lacks the rows" >&2; exit 1; }
# Without xslfop.print nothing is printed.
rm -f "$dir/out/job.ps"
{ cat "$report"; printf '\nexport.pdf(method=1 xslfop.print=\"0\")\n'; } > "$dir/fo_only.lxs"
"$cli" export "$dir/fo_only.lxs" --db "sqlite:$dir/sample.db" --arg "since=2024-01-01 00:00:00" \
  --as pdf --out "$dir/fo_only.pdf"
sleep 1
[ ! -f "$dir/out/job.ps" ] || { echo "print_queue: a PDF without xslfop.print was printed" >&2; exit 1; }

# The view's Print button (no dialog): the default queue gets the rows.
if [ -n "$host_tests" ]; then
  rm -f "$dir/out/job.ps"
  LV_TEST_PRINT_JOB="$dir/out/job.ps" "$host_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='PrintButtonViewTest.DISABLED_ThePrintButtonPrintsToTheDefaultQueue'
  ps2pdf -dSAFER "$dir/out/job.ps" "$dir/view.pdf"
  grep -qF "Person 2" <<<"$(pdftotext -layout "$dir/view.pdf" -)" ||
    { echo "print_queue: the view's job lacks the rows" >&2; exit 1; }
fi

# The semantic interface's Print from a C host, no print file: the default
# queue gets the rows.
if [ -n "$print_paper" ]; then
  rm -f "$dir/out/job.ps"
  : > "$dir/none.ini"
  said=$(LORVANTINE_INI="$dir/none.ini" "$print_paper" -)
  [[ $said == "slot=1 out=0 "* ]] || { echo "print_queue: Print answered $said" >&2; exit 1; }
  for _ in $(seq 1 100); do [ -f "$dir/out/job.ps" ] && break; sleep 0.1; done
  [ -f "$dir/out/job.ps" ] || { cat "$dir/log/error_log" >&2; echo "print_queue: Print's job did not arrive" >&2; exit 1; }
  ps2pdf -dSAFER "$dir/out/job.ps" "$dir/paper.pdf"
  grep -qF "Anna" <<<"$(pdftotext -layout "$dir/paper.pdf" -)" ||
    { echo "print_queue: Print's job lacks the rows" >&2; exit 1; }
fi

# The server gone: refused.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
rm -f "$dir/out/job.ps"
if "$cli" print "${args[@]}" --printer lvtest 2>"$dir/err"; then
  echo "print_queue: printing without a server was accepted" >&2; exit 1
fi
grep -q "cannot reach the print server" "$dir/err" || { cat "$dir/err" >&2; exit 1; }
echo "print_queue: ok"
