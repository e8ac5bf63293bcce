#!/usr/bin/env python3
"""The Debian package as its user meets it: `cpack -G DEB` in the build
folder makes a package that declares its Debian dependencies and installs
the program, liblorvantine.so, the desktop module, every public header, the
manual page and lorvantine.pc under /usr; extracted into a scratch folder
(dpkg-deb -x) the program runs from there and a small C program compiles
against it with pkg-config and runs.
"""
import glob
import os

from install_checks import fail, files_below, public_headers, run, work_folder

PROGRAM = r"""
#include <stdio.h>
#include <string.h>
#include <lorvantine.h>

int main(void) {
    static const char source[] =
        "release 10;\nlorvantine(units=1)\ndetail(height=20)\n"
        "table(column=(type=char(10) name=word dbname=\"w.word\"))\n"
        "column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"80\")\n"
        "data(\"packaged\")\n";
    char message[256] = "";
    int line = 0, column = 0;
    int rc = lvCheckSourceAt(source, strlen(source), message, sizeof message, &line, &column);
    printf("%s %d\n", lvLibraryVersion(), rc);
    return rc;
}
"""


def main():
    a = work_folder()
    run(["cpack", "-G", "DEB", "-B", a.work, "--config", os.path.join(a.build, "CPackConfig.cmake")], cwd=a.build)
    debs = glob.glob(os.path.join(a.work, "*.deb"))
    if len(debs) != 1:
        fail("cpack made %r" % debs)
    deb = debs[0]

    control = run(["dpkg-deb", "-f", deb]).stdout
    fields = dict(l.split(": ", 1) for l in control.splitlines() if ": " in l)
    depends = fields.get("Depends", "")
    for package in ("libc6", "libsqlite3-0", "libicu", "libgsf-1", "libcairo2", "libpango-1.0-0", "libgtk-3-0",
                    "libpq5", "libcups2"):
        if package not in depends:
            fail("the package does not depend on %s: %r" % (package, depends))

    root = os.path.join(a.work, "root")
    run(["dpkg-deb", "-x", deb, root])
    files = files_below(root)
    headers = public_headers(a.source)
    wanted = ["usr/bin/lorvantine", "usr/lib/lorvantine/lorvantine-desktop.so", "usr/share/man/man1/lorvantine.1",
              "usr/lib/pkgconfig/lorvantine.pc", "usr/lib/cmake/Lorvantine/LorvantineConfig.cmake"]
    wanted += ["usr/include/" + h for h in headers]
    for w in wanted:
        if w not in files:
            fail("the package does not install %s: %r" % (w, files))
    if not any(f.startswith("usr/lib/liblorvantine.so.") for f in files):
        fail("the package does not install liblorvantine.so: %r" % files)

    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "DISPLAY")}
    version = run([os.path.join(root, "usr", "bin", "lorvantine"), "--version"], env=env).stdout
    if not version.startswith("lorvantine "):
        fail("--version: %r" % version)

    env["PKG_CONFIG_PATH"] = os.path.join(root, "usr", "lib", "pkgconfig")
    flags = run(["pkg-config", "--cflags", "--libs", "lorvantine"], env=env).stdout.split()
    source = os.path.join(a.work, "program.c")
    with open(source, "w") as f:
        f.write(PROGRAM)
    program = os.path.join(a.work, "program")
    run(["cc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", source, "-o", program] + flags, env=env)
    libdir = run(["pkg-config", "--variable=libdir", "lorvantine"], env=env).stdout.strip()
    out = run([program], env=dict(env, LD_LIBRARY_PATH=libdir)).stdout
    if out.strip() != version.split()[1] + " 0":
        fail("the program printed %r" % out)
    print("ok")


main()
