# A fresh SQLite database for a test driver: the file made anew from SQL
# scripts, run in order.
import os
import sqlite3


def fresh_database(path, *scripts):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    for script in scripts:
        with open(script, encoding="utf-8") as f:
            con.executescript(f.read())
    con.commit()
    return con
