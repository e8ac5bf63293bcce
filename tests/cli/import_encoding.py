#!/usr/bin/env python3
# run --import of files whose text a field would lose: a NUL byte (in CSV,
# tab-separated text, UTF-16 without its byte order mark, a dBASE field and
# an XML value) and UTF-16 that is no UTF-16 (a byte left over, a surrogate
# without its pair). Each is refused with exit 1, naming its line (record),
# and no row is written; NULs that only pad a dBASE field, and a character
# of two UTF-16 units, import.
import os
import subprocess

from graph_cli import fail, work_folder


def utf16(text, mark=True):
    return (b"\xff\xfe" if mark else b"") + text.encode("utf-16-le", "surrogatepass")


def main():
    a = work_folder("report", "dbf")
    with open(a.dbf, "rb") as f:
        sheet = f.read()
    header, record = 161, 32

    def dbf(record_no, offset, data):
        at = header + (record_no - 1) * record + offset
        return sheet[:at] + data + sheet[at + len(data):]

    cases = [
        # file name, bytes, exit code, what the message must hold, rows written
        ("number.csv", b"12\x003,a\n", 1, "line 1 holds a NUL character", ""),
        ("text.csv", b"1,a\x00b\n", 1, "line 1 holds a NUL character", ""),
        ("later.csv", b"1,a\n2,\"x\ny\x00\"\n", 1, "line 3 holds a NUL character", ""),
        ("rows.txt", b"1\ta\n2\tb\x00c\n", 1, "line 2 holds a NUL character", ""),
        ("nomark.csv", utf16("1,a,b\n", mark=False), 1, "line 1 holds a NUL character", ""),
        ("leftover.csv", utf16("1,a\n2,b\n") + b"x", 1, "line 3 is not UTF-16 text", ""),
        ("surrogate.csv", utf16("1,a\n2,b\ud800\n"), 1, "line 2 is not UTF-16 text", ""),
        ("name.dbf", dbf(2, 3, b"\x00"), 1, "record 2 holds a NUL character", ""),
        ("padded.dbf", dbf(1, 6, b"\x00" * 7), 0, "", "1\tAnna\t"),
        ("value.xml", b"<rows><r><id>1</id><name>a\x00b</name></r></rows>\n", 1, "Char 0x0 out of allowed range", ""),
        ("wide.csv", utf16("7,w\U0001F600\n"), 0, "", "7\tw\U0001F600\t"),
    ]
    faults = []
    for name, data, code, said, rows in cases:
        path = os.path.join(a.work, name)
        with open(path, "wb") as f:
            f.write(data)
        done = subprocess.run([a.cli, "run", a.report, "--import", path], capture_output=True, timeout=60)
        out, err = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
        # The report's inline rows come first, then the file's.
        if done.returncode != code or said not in err or (code == 0 and "\n" + rows not in out) or (code != 0 and out):
            faults.append("%s: exit %d (expected %d), output %r, message %r (expected %r)"
                          % (name, done.returncode, code, out[:200], err.strip()[-300:], said))
    if faults:
        fail("\n".join(faults))


if __name__ == "__main__":
    main()
