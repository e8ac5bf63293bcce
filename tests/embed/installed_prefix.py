#!/usr/bin/env python3
"""A host program built against an installed prefix, as a host's developer
builds it: cmake --install into a fresh prefix installs every public
header, lorvantine.pc and the CMake package; the README's host program
(its embedding section's C block) compiles with pkg-config and with
find_package(Lorvantine), and runs under valgrind with no error and no
leak: it compiles, retrieves, edits, saves with rows into a storage,
loads, prints and shuts the library down. The prefix is no folder the
loader searches: built with the README's command that adds the rpath (or
with find_package), the program runs without LD_LIBRARY_PATH.
"""
import os
import re
import shutil
import sqlite3
import subprocess

from install_checks import fail, files_below, public_headers, run, work_folder


def readme_host(readme):
    """The C block after the README's marker for the host program."""
    text = open(readme, encoding="utf-8").read()
    m = re.search(r"<!-- embedding host program -->\s*```c\n(.*?)```", text, re.S)
    if not m:
        fail("the README shows no host program")
    return m.group(1)


def readme_rpath_command(readme):
    """The README's compile command that builds the library's folder into
    the program."""
    text = open(readme, encoding="utf-8").read()
    m = re.search(r"^    (cc host\.c .*--variable=rpath lorvantine.*)$", text, re.M)
    if not m:
        fail("the README shows no command that builds the library's folder into a host")
    return m.group(1)


def main():
    a = work_folder()
    prefix = os.path.join(a.work, "prefix")
    run(["cmake", "--install", a.build, "--prefix", prefix])
    installed = files_below(prefix)
    headers = public_headers(a.source)
    for wanted in ["include/" + h for h in headers] + ["lib/pkgconfig/lorvantine.pc",
                                                       "lib/cmake/Lorvantine/LorvantineConfig.cmake",
                                                       "lib/cmake/Lorvantine/LorvantineConfigVersion.cmake"]:
        if wanted not in installed:
            fail("%s is not installed: %r" % (wanted, installed))

    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH")}
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, "lib", "pkgconfig")
    # The program finds the library where it was installed.
    libdir = run(["pkg-config", "--variable=libdir", "lorvantine"], env=env).stdout.strip()
    if os.path.realpath(libdir) != os.path.realpath(os.path.join(prefix, "lib")):
        fail("pkg-config names %r as the library folder" % libdir)
    run_env = dict(env, LD_LIBRARY_PATH=libdir, LORVANTINE_INI=os.path.join(a.work, "none.ini"))

    db = os.path.join(a.work, "sample.db")
    with sqlite3.connect(db) as c:
        c.executescript(open(os.path.join(a.source, "examples", "sample.sql"), encoding="utf-8").read())
    host = os.path.join(a.work, "host.c")
    with open(host, "w", encoding="utf-8") as f:
        f.write(readme_host(os.path.join(a.source, "README.md")))

    # pkg-config, as strict as a careful host builds.
    flags = run(["pkg-config", "--cflags", "--libs", "lorvantine"], env=env).stdout.split()
    program = os.path.join(a.work, "host")
    run(["cc", "-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror", host, "-o", program] + flags, env=env)
    pdf = os.path.join(a.work, "departments.pdf")
    r = subprocess.run(["valgrind", "--quiet", "--leak-check=full", "--errors-for-leak-kinds=definite,possible",
                        "--error-exitcode=9", program, db, pdf], capture_output=True, text=True, env=run_env)
    if r.returncode != 0:
        fail("the host under valgrind: exit %d\n%s\n%s" % (r.returncode, r.stdout, r.stderr[-6000:]))
    for line in ("retrieved 3 rows", "update 0", "saved 3 rows", "loaded budget 123456.78", "printed 3 rows"):
        if line not in r.stdout:
            fail("the host did not say %r:\n%s" % (line, r.stdout))
    with sqlite3.connect(db) as c:
        budget = c.execute("SELECT budget FROM departments ORDER BY dept_id LIMIT 1").fetchone()[0]
    if abs(float(budget) - 123456.78) > 0.001:
        fail("the database holds budget %r" % budget)
    text = run(["pdftotext", pdf, "-"]).stdout
    if "123,456.78" not in text:
        fail("the printed page lacks the new budget: %r" % text)

    # Without LD_LIBRARY_PATH the loader does not find the library of the
    # prefix; the README's command with the rpath variable makes a program
    # that finds it.
    bare = subprocess.run([program, db, pdf], capture_output=True, text=True,
                          env=dict(env, LORVANTINE_INI=run_env["LORVANTINE_INI"]))
    if bare.returncode == 0 or "error while loading shared libraries" not in bare.stderr:
        fail("a host without the rpath found the library outside the loader's folders: exit %d\n%s"
             % (bare.returncode, bare.stderr))
    run(["bash", "-c", readme_rpath_command(os.path.join(a.source, "README.md"))], cwd=a.work, env=env)
    with sqlite3.connect(db) as c:
        c.executescript(open(os.path.join(a.source, "examples", "sample.sql"), encoding="utf-8").read())
    r = subprocess.run([program, db, pdf], capture_output=True, text=True,
                       env=dict(env, LORVANTINE_INI=run_env["LORVANTINE_INI"]))
    if r.returncode != 0 or "printed 3 rows" not in r.stdout:
        fail("the host built with the rpath, run without LD_LIBRARY_PATH: exit %d\n%s%s"
             % (r.returncode, r.stdout, r.stderr))

    # find_package(Lorvantine MAJOR.MINOR) of the header's version: the
    # imported target gives the header and the library.
    with open(os.path.join(a.source, "include", "lorvantine.h")) as f:
        header = dict(re.findall(r"^#define LV_VERSION_(MAJOR|MINOR) (\d+)$", f.read(), re.MULTILINE))
    project = os.path.join(a.work, "cmake-host")
    os.makedirs(project)
    shutil.copy(host, project)
    with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.16)\nproject(host C)\n"
                "find_package(Lorvantine %s.%s REQUIRED)\n"
                "add_executable(host host.c)\nset_property(TARGET host PROPERTY C_STANDARD 11)\n"
                "target_compile_options(host PRIVATE -Wall -Wextra -pedantic -Werror)\n"
                "target_link_libraries(host PRIVATE Lorvantine::lorvantine)\n" % (header["MAJOR"], header["MINOR"]))
    out = os.path.join(project, "build")
    run(["cmake", "-S", project, "-B", out, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + prefix], env=env)
    run(["cmake", "--build", out], env=env)
    with sqlite3.connect(db) as c:
        c.executescript(open(os.path.join(a.source, "examples", "sample.sql"), encoding="utf-8").read())
    r = subprocess.run([os.path.join(out, "host"), db, pdf], capture_output=True, text=True,
                       env=dict(env, LORVANTINE_INI=run_env["LORVANTINE_INI"]))
    if r.returncode != 0 or "printed 3 rows" not in r.stdout:
        fail("the host built with find_package, run without LD_LIBRARY_PATH: exit %d\n%s%s"
             % (r.returncode, r.stdout, r.stderr))
    print("ok")


main()
