#!/bin/sh
# Writes sheet.dbf (dBASE III, ANSI code page) from sheet.csv with LibreOffice
# headless, the producer the dBASE import tests read: columns ID (numeric),
# NAME (character), AMOUNT (numeric, 2 decimals) and DAY (date).
# Usage: tests/data/import/make_sheet_dbf.sh   (needs soffice on PATH)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/sheet.csv" "$work/sheet.csv"
# CSV read as UTF-8 (76) with the columns typed standard, text, standard, date YMD (5).
soffice "-env:UserInstallation=file://$work/profile" --headless \
  "--infilter=Text - txt - csv (StarCalc):44,34,76,1,1/1/2/2/3/1/4/5" \
  --convert-to "dbf:dBase:ANSI" --outdir "$work" "$work/sheet.csv" >/dev/null 2>&1
cp "$work/sheet.dbf" "$here/sheet.dbf"
