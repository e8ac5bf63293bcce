#!/usr/bin/env python3
# Retrieval arguments typed in the locale's form (a decimal comma and the
# short date pattern dd.MM.yyyy): "run" reads them, or refuses a value that
# is no value or that reads as two numbers under the locale, naming it. The
# time pattern and AM/PM designators of the settings show the date-times.
import os
import subprocess
import sys

from graph_cli import sample_database

LOCALE = "[intl]\nsDecimal=,\nsShortDate=dd.MM.yyyy\nsTimeFormat=HH:mm:ss\n"
DEFAULTS = {"low": "0", "dlow": "0", "since": "01.01.1990", "stamp": "01.01.1990 00:00"}
# Arguments that differ from the defaults; the ids retrieved (a row without
# a date is always in), or the text
# the refusal must hold.
CASES = [
    ({}, [1, 2, 4]),
    ({"low": "0,8"}, [1, 2]),
    ({"low": "3,42"}, [2]),
    ({"low": "3.5"}, [2]),
    ({"low": "1.234,5"}, []),
    ({"dlow": "1,3"}, [2]),
    ({"since": "08.01.2024"}, [1, 2]),
    ({"since": "29.02.2024"}, [1, 2]),
    ({"since": "01.03.2024"}, [2]),
    ({"since": "31.12.1999"}, [1, 2, 4]),
    ({"since": "2024-01-08"}, [1, 2]),
    ({"since": "08/01/2024"}, [1, 2]),
    ({"stamp": "08.01.2024 10:30:15"}, [1, 2, 4]),
    ({"stamp": "08.01.2024"}, [1, 2, 4]),
    ({"low": "3.420"}, "argument low: '3.420' is ambiguous where ',' is the decimal separator: write 3420 or 3,420"),
    ({"dlow": "-1.250"}, "argument dlow: '-1.250' is ambiguous"),
    ({"low": "3,4,2"}, "argument low: '3,4,2' is not a valid value"),
    ({"since": "31.02.2024"}, "argument since: '31.02.2024' is not a valid value"),
    ({"since": "08.01/2024"}, "argument since: '08.01/2024' is not a valid value"),
]


def main():
    args, db = sample_database("report")
    ini = os.path.join(args.work, "locale.ini")
    with open(ini, "w") as f:
        f.write(LOCALE)
    env = dict(os.environ, LORVANTINE_INI=ini)
    faults = []
    for given, want in CASES:
        values = dict(DEFAULTS, **given)
        command = [args.cli, "run", args.report, "--db", "sqlite:" + db]
        for name, value in values.items():
            command += ["--arg", "%s=%s" % (name, value)]
        done = subprocess.run(command, capture_output=True, text=True, env=env)
        if isinstance(want, list):
            rows = [line.split("\t") for line in done.stdout.splitlines() if line]
            ids = [int(row[0]) for row in rows]
            if done.returncode != 0 or ids != want:
                faults.append("%s: rc %d, rows %s, not %s\n%s" % (given, done.returncode, ids, want, done.stderr))
        elif done.returncode == 0 or want not in done.stderr:
            faults.append("%s: rc %d, not refused with %r:\n%s%s" % (given, done.returncode, want, done.stdout,
                                                                      done.stderr))
    # The date-time shown with the settings' time pattern, and with a
    # 12-hour pattern and the settings' designators.
    shown = [
        ("sTimeFormat=HH:mm:ss\n", "08.01.2024 21:05:07"),
        ("sTimeFormat=hh:mm tt\ns1159=vorm.\ns2359=nachm.\n", "08.01.2024 09:05 nachm."),
        ("", "08.01.2024 9:05:07 PM"),
    ]
    for settings, want in shown:
        with open(ini, "w") as f:
            f.write("[intl]\nsDecimal=,\nsShortDate=dd.MM.yyyy\n" + settings)
        command = [args.cli, "run", args.report, "--db", "sqlite:" + db]
        for name, value in dict(DEFAULTS, stamp="08.01.2024 21:05:07").items():
            command += ["--arg", "%s=%s" % (name, value)]
        done = subprocess.run(command, capture_output=True, text=True, env=env)
        stamps = {line.split("\t")[2] for line in done.stdout.splitlines() if line}
        if done.returncode != 0 or stamps != {want}:
            faults.append("%r: rc %d, the date-time shows as %s, not %r\n%s" % (
                settings, done.returncode, sorted(stamps), want, done.stderr))
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
