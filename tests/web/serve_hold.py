#!/usr/bin/env python3
# "lorvantine serve" holds while one page runs long, as a raw HTTP client
# meets it: a page whose retrieve counts for minutes (a recursive query) is
# answered 503 once its time (--page-seconds) is up, with a line in the log,
# while other pages of the same server, from the same address and another,
# are answered at once; so is a page whose database another program keeps
# locked (a wait its statement check cannot cut short). Sixteen pages of
# one address waiting on that lock hold all of the address's share of the
# server, and the request that waits for them behind the door is answered,
# not 408, once the lock goes. SIGTERM and Ctrl+C (SIGINT) end the server
# within seconds while such pages run, with exit status 0, answering and
# closing their connections.
import argparse
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import threading
import time

FOREVER = "/serve_slow?upto=2000000000"  # minutes of counting


def fail(text):
    sys.exit("serve_hold: " + text)


class Server:
    def __init__(self, a, seconds, ini):
        self.process = subprocess.Popen(
            [a.cli, "serve", os.path.join(a.here, "serve_slow.lxs"), os.path.join(a.examples, "employee_list.lxs"),
             "--db", "sqlite:" + a.db, "--listen", "127.0.0.1:0", "--page-seconds", str(seconds)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=dict(os.environ, LORVANTINE_INI=ini))
        first = self.process.stdout.readline()
        m = re.match(r"listening on http://127\.0\.0\.1:(\d+)/", first)
        if not m:
            self.process.kill()
            fail("no address: %r" % first)
        self.port = int(m.group(1))
        self.log = []
        self.reader = threading.Thread(target=self.read_log)
        self.reader.start()

    def read_log(self):
        for line in self.process.stderr:
            self.log.append(line.rstrip("\n"))

    def stop(self, sig=signal.SIGTERM):
        """Signals the server: its exit status and the seconds it took."""
        started = time.monotonic()
        self.process.send_signal(sig)
        try:
            rc = self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            rc = None
        self.reader.join()
        return rc, time.monotonic() - started


def get(port, path, local="127.0.0.1", timeout=60):
    """A GET over a connection of its own from a local address: its status
    (or what ended it) and the seconds it took."""
    started = time.monotonic()
    s = socket.socket()
    s.settimeout(timeout)
    try:
        s.bind((local, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % (path, port)).encode())
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        m = re.match(rb"HTTP/1\.1 (\d{3}) ", data)
        status = int(m.group(1)) if m else "closed without an answer"
    except OSError as e:
        status = type(e).__name__
    finally:
        s.close()
    return status, time.monotonic() - started


def in_background(port, path, local="127.0.0.1"):
    """A GET on a thread of its own; its result lands in the list returned."""
    out = []
    t = threading.Thread(target=lambda: out.append(get(port, path, local)))
    t.start()
    return t, out


def others_answered(port, what):
    for local, path in (("127.0.0.1", "/employee_list"), ("127.0.0.2", "/employee_list"), ("127.0.0.2", "/")):
        status, took = get(port, path, local)
        if status != 200 or took > 2:
            fail("%s: %s from %s answered %s in %.1f s" % (what, path, local, status, took))


def long_pages(a, ini):
    server = Server(a, 2, ini)
    try:
        # A retrieve that counts for minutes.
        slow, result = in_background(server.port, FOREVER)
        time.sleep(0.5)
        others_answered(server.port, "beside a long retrieve")
        slow.join()
        status, took = result[0]
        if status != 503 or not 1.5 < took < 5:
            fail("the long retrieve answered %s after %.1f s" % (status, took))
        # A database another program keeps locked.
        lock = sqlite3.connect(a.db, isolation_level=None)
        lock.execute("BEGIN EXCLUSIVE")
        try:
            waiting, result = in_background(server.port, "/employee_list", "127.0.0.3")
            time.sleep(0.5)
            status, took = get(server.port, "/", "127.0.0.2")
            if status != 200 or took > 2:
                fail("the list of reports beside a locked database: %s in %.1f s" % (status, took))
            waiting.join()
            status, took = result[0]
            if status != 503 or not 1.5 < took < 7:
                fail("the page over the locked database answered %s after %.1f s" % (status, took))
        finally:
            lock.execute("ROLLBACK")
            lock.close()
        others_answered(server.port, "once the lock went")
    finally:
        rc, took = server.stop()
    stopped = [l for l in server.log if l.startswith("  ")]
    if not any("took longer than 2 seconds and its statement was stopped" in l for l in stopped):
        fail("no log line for the stopped retrieve:\n" + "\n".join(server.log))
    if not any("not made within 2 seconds" in l for l in stopped):
        fail("no log line for the page over the locked database:\n" + "\n".join(server.log))
    print("long pages: answered 503 in their time, others served meanwhile")


def share_held_by_waits(a, ini):
    server = Server(a, 20, ini)
    try:
        lock = sqlite3.connect(a.db, isolation_level=None)
        lock.execute("BEGIN EXCLUSIVE")
        try:
            held = [in_background(server.port, "/employee_list", "127.0.0.9") for _ in range(16)]
            time.sleep(0.5)
            queued, result = in_background(server.port, "/employee_list", "127.0.0.9")
            status, took = get(server.port, "/", "127.0.0.2")
            if status != 200 or took > 2:
                fail("another address beside 16 waiting pages: %s in %.1f s" % (status, took))
            # The request queued behind them waits past the request's
            # deadline of 10 seconds.
            time.sleep(11)
        finally:
            lock.execute("ROLLBACK")
            lock.close()
        for t, out in held:
            t.join()
            if out[0][0] != 200:
                fail("a page that waited for the lock answered %s" % (out[0],))
        queued.join()
        if result[0][0] != 200:
            fail("the request queued for the address's share answered %s after %.1f s" % result[0])
    finally:
        server.stop()
    print("16 pages waiting on a lock hold their address's share; the request behind them is answered")


def stop_while_pages_run(a, ini):
    for sig in (signal.SIGTERM, signal.SIGINT):
        server = Server(a, 30, ini)
        lock = sqlite3.connect(a.db, isolation_level=None)
        lock.execute("BEGIN EXCLUSIVE")
        try:
            running = [in_background(server.port, FOREVER), in_background(server.port, "/employee_list")]
            time.sleep(1)
            rc, took = server.stop(sig)
        finally:
            lock.execute("ROLLBACK")
            lock.close()
        for t, out in running:
            t.join()
            if out[0][0] not in (503, "closed without an answer"):
                fail("a page running at %s was answered %s" % (sig.name, out[0]))
        if rc != 0 or took > 6:
            fail("%s: exit status %s after %.1f s" % (sig.name, rc, took))
        print("stopped by %s in %.1f s while pages ran" % (sig.name, took))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--sqlite3", required=True)
    p.add_argument("--examples", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    a.here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(a.work, exist_ok=True)
    a.db = os.path.join(a.work, "sample.db")
    if os.path.exists(a.db):
        os.remove(a.db)
    with open(os.path.join(a.examples, "sample.sql"), "rb") as sql:
        subprocess.run([a.sqlite3, a.db], stdin=sql, check=True)
    # A page waits a minute for another program's lock.
    ini = os.path.join(a.work, "lorvantine.ini")
    with open(ini, "w") as f:
        f.write("[Database]\nSQLiteBusyTimeout=60000\n")
    long_pages(a, ini)
    share_held_by_waits(a, ini)
    stop_while_pages_run(a, ini)
    print("done")


if __name__ == "__main__":
    main()
