#!/usr/bin/env bash
# The semantic interface's Print from a host in C, where the library's own
# printer has no paper: the pages go to the report's print.filename as PDF
# (read back with pdfinfo and pdftotext) when [Lorvantine] PrintFolders holds
# its folder; a print.filename outside those folders or in a folder that is
# not there, and a report with neither a print file nor a print queue (no
# print server answers), print nothing: -1 with the reason, said once, as the
# report's message, no file written.
# print_queue.sh prints through the same program to a queue.
#   print_paper.sh PRINT_PAPER
set -euo pipefail
program=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/lv-paper-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/allowed" "$dir/elsewhere" "$dir/home"
printf '[Lorvantine]\nPrintFolders=%s\n' "$dir/allowed" > "$dir/lorvantine.ini"
# No print server and no queue named by the environment or the user.
export LORVANTINE_INI=$dir/lorvantine.ini CUPS_SERVER=$dir/no-server.sock HOME=$dir/home
unset PRINTER LPDEST
fail() { echo "print_paper: $*" >&2; exit 1; }

# label file want-out message-part ("" for none)
expect() {
  local label=$1 file=$2 want=$3 part=$4 said
  said=$("$program" "$file") || fail "$label: the program failed: $said"
  [[ $said == "slot=1 out=$want "* ]] || fail "$label: $said (want out=$want)"
  [[ -z $part || $said == *"$part"* ]] || fail "$label: the message does not say '$part': $said"
}

expect "an allowed print file" "$dir/allowed/paper.pdf" 0 ""
pdfinfo "$dir/allowed/paper.pdf" | grep -Eq '^Pages: +1$' || fail "the print file is no one-page PDF"
text=$(pdftotext -layout "$dir/allowed/paper.pdf" -)
for value in Anna Bo; do grep -qF "$value" <<<"$text" || fail "'$value' is missing from the print file"; done

expect "a print file outside PrintFolders" "$dir/elsewhere/paper.pdf" -1 "is not inside a folder the PrintFolders setting allows"
[ ! -e "$dir/elsewhere/paper.pdf" ] || fail "a print file outside PrintFolders was written"
expect "a print file up and out of PrintFolders" "$dir/allowed/../elsewhere/up.pdf" -1 "PrintFolders"
[ ! -e "$dir/elsewhere/up.pdf" ] || fail "a print file reached through .. was written"

expect "a print file in a folder not there" "$dir/allowed/reports/paper.pdf" -1 \
  "the print file '$dir/allowed/reports/paper.pdf' cannot be written: its folder '$dir/allowed/reports' does not exist"
[ ! -e "$dir/allowed/reports" ] || fail "the missing folder was made"
# A folder not there outside PrintFolders is not told apart.
expect "a print file in a folder not there outside PrintFolders" "$dir/elsewhere/reports/paper.pdf" -1 \
  "is not inside a folder the PrintFolders setting allows"

expect "no print file and no queue" - -1 "the report has no print file and there is no print queue to print to"
said=$("$program" -)
[ "$(grep -o "no print queue to print to" <<<"$said" | wc -l)" = 1 ] || fail "the reason is said more than once: $said"
[ -z "$(ls -A "$dir/elsewhere")" ] || fail "something was written: $(ls -A "$dir/elsewhere")"
echo "print_paper: ok"
