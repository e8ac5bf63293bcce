# The Debian package: `cpack -G DEB` in the build folder makes
# lorvantine_VERSION_ARCH.deb with the program, liblorvantine.so, the desktop
# module, the headers, the manual page, lorvantine.pc and the CMake package,
# installed under /usr, and lorvantine-dbgsym_VERSION_ARCH.ddeb with their
# debug symbols.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lorvantine")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Lorvantine developers <lorvantine@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report-definition and data-presentation engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Compiles report source into reports, retrieves their rows from SQLite or PostgreSQL, edits and writes them back, prints them and saves them in many forms; a command-line program, a shared library with its C interface and a desktop window.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "database")
# The libraries the program and the library link are found by
# dpkg-shlibdeps; those the library opens only when it needs them (drawing,
# PostgreSQL, print queues, the web host) are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcairo2, libpango-1.0-0, libpangocairo-1.0-0, libfontconfig1, libfreetype6, libpq5, libcups2, libmicrohttpd12")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, fonts-noto-core, fonts-droid-fallback, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ghostscript, fop")
# The program, the library and the desktop module go in stripped; their
# debug symbols go, as Debian keeps them, into a package of their own
# (lorvantine-dbgsym_VERSION_ARCH.ddeb, a file for each build id under
# /usr/lib/debug/.build-id), which each stripped file names.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The installed size is stated again as dpkg counts it (see the script).
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb_installed_size.cmake")
include(CPack)
