#!/usr/bin/env python3
"""The Debian package as its user meets it: `cpack -G DEB` in the build
folder makes a package that declares its Debian dependencies and installs
the program, liblorvantine.so, the desktop module, every public header, the
manual page and lorvantine.pc under /usr; extracted into a scratch folder
(dpkg-deb -x) the program runs from there and a small C program compiles
against it with pkg-config and runs. Its files are stripped, their debug
symbols in the -dbgsym package beside it, found by build id; the size it
states is the size of its files as dpkg counts it; and every place that
names the version says the same one, the soname's number the header's.
"""
import glob
import os
import re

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
    dbgsyms = glob.glob(os.path.join(a.work, "lorvantine-dbgsym_*.ddeb"))
    if len(dbgsyms) != 1:
        fail("cpack made no debug symbols package: %r" % os.listdir(a.work))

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
    # The version the header names, its soname's number, and the library.
    with open(os.path.join(root, "usr", "include", "lorvantine.h")) as f:
        header = dict(re.findall(r"^#define LV_(VERSION_MAJOR|VERSION_MINOR|VERSION_PATCH|SOVERSION) (\d+)$", f.read(),
                                 re.MULTILINE))
    version = "%s.%s.%s" % (header["VERSION_MAJOR"], header["VERSION_MINOR"], header["VERSION_PATCH"])
    library = "usr/lib/liblorvantine.so." + version
    if library not in files:
        fail("the package does not install %s: %r" % (library, files))

    # The size stated is the files' size as dpkg counts it: each file
    # rounded up to a KiB, a link or a folder one KiB.
    listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
    counted = sum(1 if line[0] in "ld" else -(-int(line.split()[2]) // 1024) for line in listing if line)
    stated = int(fields.get("Installed-Size", "0"))
    if abs(stated - counted) > 2:
        fail("Installed-Size %d KiB, the files hold %d KiB" % (stated, counted))

    # Stripped, each file naming its debug symbols, which the -dbgsym
    # package holds under its build id.
    debug = run(["dpkg-deb", "-c", dbgsyms[0]]).stdout
    for f in ("usr/bin/lorvantine", "usr/lib/lorvantine/lorvantine-desktop.so", library):
        path = os.path.join(root, f)
        sections = run(["readelf", "-S", "-W", path]).stdout
        if ".debug_info" in sections or ".gnu_debuglink" not in sections:
            fail("%s is not stripped to a link to its debug symbols" % f)
        build_id = re.search(r"Build ID: ([0-9a-f]{2})([0-9a-f]+)", run(["readelf", "-n", path]).stdout)
        if not build_id or "usr/lib/debug/.build-id/%s/%s.debug" % build_id.groups() not in debug:
            fail("the debug symbols of %s are not in the -dbgsym package:\n%s" % (f, debug))

    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "DISPLAY")}
    said = {
        "the package": fields.get("Version", ""),
        "lorvantine --version":
            run([os.path.join(root, "usr", "bin", "lorvantine"), "--version"], env=env).stdout.replace("lorvantine ", "").strip(),
        "the manual page": re.search(r'"Lorvantine ([^"]+)"', open(os.path.join(root, "usr/share/man/man1/lorvantine.1")).read()).group(1),
        "the CMake package": re.search(r'set\(PACKAGE_VERSION "([^"]+)"\)', open(os.path.join(
            root, "usr/lib/cmake/Lorvantine/LorvantineConfigVersion.cmake")).read()).group(1),
    }
    for where, text in said.items():
        if text != version:
            fail("%s says version %r, the header %s" % (where, text, version))
    soname = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", run(["readelf", "-d", os.path.join(root, library)]).stdout)
    if not soname or soname.group(1) != "liblorvantine.so." + header["SOVERSION"]:
        fail("the library's soname is %s, the header's number %s" % (soname and soname.group(1), header["SOVERSION"]))
    if os.readlink(os.path.join(root, "usr/lib", soname.group(1))) != os.path.basename(library):
        fail("%s does not lead to %s" % (soname.group(1), library))

    env["PKG_CONFIG_PATH"] = os.path.join(root, "usr", "lib", "pkgconfig")
    modversion = run(["pkg-config", "--modversion", "lorvantine"], env=env).stdout.strip()
    if modversion != version:
        fail("lorvantine.pc says version %r, the header %s" % (modversion, version))
    flags = run(["pkg-config", "--cflags", "--libs", "lorvantine"], env=env).stdout.split()
    source = os.path.join(a.work, "program.c")
    with open(source, "w") as f:
        f.write(PROGRAM)
    program = os.path.join(a.work, "program")
    run(["cc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", source, "-o", program] + flags, env=env)
    libdir = run(["pkg-config", "--variable=libdir", "lorvantine"], env=env).stdout.strip()
    out = run([program], env=dict(env, LD_LIBRARY_PATH=libdir)).stdout
    if out.strip() != version + " 0":
        fail("the program printed %r" % out)
    print("ok")


main()
