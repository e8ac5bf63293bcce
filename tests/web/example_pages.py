# The example reports as pages, for the page tests: the sample database
# loaded afresh, every example exported as HTML (the table and the page
# form) into one folder and as XHTML into another (all pages side by side),
# the examples served by "lorvantine serve" on a free port, and the pages
# named as page_dump.js takes them.
import argparse
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The retrieval arguments of the examples that take any.
ARGUMENTS = {
    "employee_form": [("emp", "101")],
    "orders_by_employee": [("since", "2024-01-01 00:00:00")],
    "department_employees": [("dept", "20")],
}


def arguments():
    """The options every page test takes: the command, node, sqlite3, the
    examples' folder and a work folder."""
    p = argparse.ArgumentParser()
    for name in ("--cli", "--node", "--sqlite3", "--examples", "--work"):
        p.add_argument(name, required=True)
    return p


class Checks:
    """Checks counted, the failed ones with what they say."""

    def __init__(self):
        self.failed = []
        self.passed = 0

    def expect(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed.append(what)

    def finish(self, pages):
        if self.failed:
            sys.exit("%d of %d checks failed:\n%s" % (len(self.failed), len(self.failed) + self.passed,
                                                      "\n".join(self.failed)))
        print("%d checks passed over %d pages" % (self.passed, pages))


def run(args, **kw):
    done = subprocess.run(args, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done


def example_names(examples):
    return sorted(os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(examples, "*.lxs")))


def argument_options(example):
    out = []
    for name, value in ARGUMENTS.get(example, []):
        out += ["--arg", "%s=%s" % (name, value)]
    return out


class Examples:
    """The sample database and the settings that find the examples'
    pictures, made in the work folder."""

    def __init__(self, cli, sqlite3, examples, work, fixtures=()):
        self.cli = cli
        self.sqlite3 = sqlite3
        self.examples = os.path.abspath(examples)
        self.work = os.path.abspath(work)
        os.makedirs(self.work, exist_ok=True)
        self.db = os.path.join(self.work, "sample.db")
        if os.path.exists(self.db):
            os.remove(self.db)
        with open(os.path.join(self.examples, "sample.sql")) as f:
            run([sqlite3, self.db], input=f.read())
        # Reports of the tests beside the examples, their pictures in a
        # folder "pictures" beside them.
        self.fixtures = {os.path.splitext(os.path.basename(p))[0]: os.path.abspath(p) for p in fixtures}
        folders = [os.path.join(self.examples, "pictures")]
        folders += sorted(set(os.path.join(os.path.dirname(p), "pictures") for p in self.fixtures.values()))
        ini = os.path.join(self.work, "pages.ini")
        with open(ini, "w") as f:
            f.write("[Lorvantine]\nPictureFolders=%s\n" % ";".join(folders))
        self.env = dict(os.environ, LORVANTINE_INI=ini)
        # The examples name their pictures from the project's folder.
        self.root = os.path.dirname(self.examples)
        self.out = os.path.join(self.work, "pages")
        os.makedirs(self.out, exist_ok=True)
        self.names = example_names(self.examples) + sorted(self.fixtures)

    def report(self, example):
        return self.fixtures.get(example, os.path.join(self.examples, example + ".lxs"))

    def query(self, sql):
        return run([self.sqlite3, self.db, sql]).stdout.split("\n")

    def export(self, example):
        """The example's pages: (form, page for page_dump.js, path of the
        page's file)."""
        common = ["--db", "sqlite:" + self.db] + argument_options(example)
        pages = []
        for form in ("html", "htmlpage"):
            name = "%s.%s.html" % (example, form)
            run([self.cli, "export", self.report(example)] + common + ["--as", form, "--out",
                os.path.join(self.out, name)], env=self.env, cwd=self.root)
            pages.append((form, "http:" + name, os.path.join(self.out, name)))
        # Every example's XHTML page in one folder: each page keeps its own
        # side files there.
        run([self.cli, "export", self.report(example)] + common + ["--as", "xhtml", "--out",
            os.path.join(self.out, "xhtml")], env=self.env, cwd=self.root)
        name = "xhtml/%s.html" % example
        pages.append(("xhtml", "http:" + name, os.path.join(self.out, name)))
        pages.append(("xhtml from its file", "file:" + name, os.path.join(self.out, name)))
        return pages

    def render(self, example):
        """The example's printed pages as PNG files."""
        render = os.path.join(self.work, "render", example)
        os.makedirs(render, exist_ok=True)
        for old in os.listdir(render):
            os.remove(os.path.join(render, old))
        run([self.cli, "render", self.report(example), "--db", "sqlite:" + self.db] + argument_options(example) +
            ["--png", render], env=self.env, cwd=self.root)
        return sorted(os.path.join(render, n) for n in os.listdir(render) if n.endswith(".png"))


class Server:
    """"lorvantine serve" over every example on a free port."""

    def __init__(self, ex):
        self.process = subprocess.Popen(
            [ex.cli, "serve"] + [ex.report(e) for e in ex.names] +
            ["--db", "sqlite:" + ex.db, "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=ex.env, cwd=ex.root)
        first = self.process.stdout.readline()
        m = re.match(r"listening on (http://127\.0\.0\.1:\d+)/", first)
        if not m:
            self.stop()
            sys.exit("serve did not start: %r" % first)
        self.base = m.group(1)

    def pages(self, example):
        """The example's served pages: (form, address)."""
        query = "&".join("%s=%s" % (n, v.replace(" ", "%20")) for n, v in ARGUMENTS.get(example, []))
        plain = "%s/%s%s" % (self.base, example, "?" + query if query else "")
        return [("served", plain), ("served xhtml", plain + ("&" if query else "?") + "form=xhtml")]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
