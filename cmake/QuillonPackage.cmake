# `cpack -G DEB` (or `cpack` alone) in a build folder: a Debian package of what
# `cmake --install` installs, under /usr.  Its dependencies are the shared
# libraries the launcher and the program load (dpkg-shlibdeps, from dpkg-dev:
# libcurl, PoDoFo, pugixml, libxxhash and Qt among them),
# and what the program uses without linking it:
#   - Liberation Sans, the font of every window and of the payee advices
#     (ui/Look.h, advice/AdvicePdf.h);
#   - the system's certificate authorities, against which the version check
#     and ABN Lookup verify their https servers;
#   - recommended: xdg-open, the default program that opens the Help and web
#     pages (a page it cannot open is said).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR Borsley)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepare the Taxable Payments Annual Report (TPAR) for the ATO")
# (its lines as the package shows them: under 80 characters each)
set(CPACK_PACKAGE_DESCRIPTION
    "Quillon collects the payer, the sender and the payees with their payments,
checks every field against the ATO's rules, and writes the electronic report
file TPAR.C01 with a plain-text summary.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Borsley <support@borsley.com.au>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.borsley.com.au/quillon/quillon1.php")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-liberation2, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-cjk")
include(CPack)
