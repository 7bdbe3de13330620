# Debian packages, built by `make package` (cpack in the build folder):
#
#   librollwise1      the shared library, with its shlibs file and the
#                     loader-cache trigger
#   librollwise-dev   the header, the unversioned link, pkg-config and CMake
#                     files, rollwise(3)
#   rollwise-tools    the virtual printer and its renderer, Flashdesk when
#                     built, and their man pages
#   python3-rollwise  the Python package, for Debian's python3
#
# Each install rule of the project names one of these as its component.
# Packages install under /usr whatever the build's own prefix; they are
# stripped, and the dependencies on other Debian libraries come from
# dpkg-shlibdeps.

set(ROLLWISE_DEB_RELEASE 1)
# The date of this release's entry in the Debian changelog: fixed, so that
# the same sources give the same packages.
set(ROLLWISE_DEB_DATE "Thu, 17 Dec 2026 00:00:00 +0000")
set(ROLLWISE_DEB_MAINTAINER "rollwise developers <packages@rollwise.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rollwise)
set(CPACK_PACKAGE_VENDOR "rollwise developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ROLLWISE_DEB_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://rollwise.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL librollwise1 librollwise-dev rollwise-tools python3-rollwise)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ROLLWISE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROLLWISE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools link librollwise.so.1 from the package beside them: dpkg-shlibdeps
# finds it in the build folder and its dependency is stated below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(deb_version "${PROJECT_VERSION}-${ROLLWISE_DEB_RELEASE}")

set(CPACK_DEBIAN_LIBROLLWISE1_PACKAGE_NAME librollwise1)
set(CPACK_DEBIAN_LIBROLLWISE1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBROLLWISE1_DESCRIPTION "C library for thermal receipt and label printers
librollwise opens receipt and label printers over TCP, serial lines, USB and
parallel ports, prints text, barcodes, QR codes, images, pages and labels,
reads the status the printer pushes, updates firmware and finds network
printers. Every failure records a reason and a sentence saying why.")
# The shlibs file of the library's package: programs built against it
# depend on librollwise1 of this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_LIBROLLWISE-DEV_PACKAGE_NAME librollwise-dev)
set(CPACK_DEBIAN_LIBROLLWISE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBROLLWISE-DEV_PACKAGE_DEPENDS "librollwise1 (= ${deb_version})")
set(CPACK_DEBIAN_LIBROLLWISE-DEV_PACKAGE_RECOMMENDS "pkg-config")
set(CPACK_DEBIAN_LIBROLLWISE-DEV_DESCRIPTION "C library for thermal receipt and label printers - development files
The header rollwise.h, the link to the shared library, the pkg-config and
CMake package files and the rollwise(3) man page, for building programs
that use librollwise.")

set(CPACK_DEBIAN_ROLLWISE-TOOLS_PACKAGE_NAME rollwise-tools)
set(CPACK_DEBIAN_ROLLWISE-TOOLS_PACKAGE_SECTION utils)
# The renderer draws text with these fonts.
set(CPACK_DEBIAN_ROLLWISE-TOOLS_PACKAGE_DEPENDS "librollwise1 (= ${deb_version}), fonts-dejavu-core, fonts-wqy-microhei")
set(CPACK_DEBIAN_ROLLWISE-TOOLS_DESCRIPTION "virtual thermal printer and firmware update tool
rollwise-vprinter plays a receipt and label printer on loopback for tests
and demonstrations and renders what it prints to PNG; rollwise-render draws
a captured print stream. Flashdesk is a window that replaces a printer's
firmware over a serial line, USB or the network.")

set(CPACK_DEBIAN_PYTHON3-ROLLWISE_PACKAGE_NAME python3-rollwise)
set(CPACK_DEBIAN_PYTHON3-ROLLWISE_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-ROLLWISE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON3-ROLLWISE_PACKAGE_DEPENDS "python3:any (>= 3.9), librollwise1 (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON3-ROLLWISE_PACKAGE_RECOMMENDS "python3-pil")
set(CPACK_DEBIAN_PYTHON3-ROLLWISE_DESCRIPTION "thermal receipt and label printers from Python
Printer objects with context managers and methods python-escpos users know,
page and label builders, status as named flags, status events as Python
callbacks, firmware updates with progress, and errors raised with the
library's reason. Pure Python over librollwise.")

# What Debian wants in every package: the copyright, the Debian changelog and
# the project's own, compressed without a time stamp.
set(deb_docs ${CMAKE_BINARY_DIR}/debian-docs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.Debian.in ${deb_docs}/changelog.Debian @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${deb_docs}/changelog COPYONLY)
add_custom_command(OUTPUT ${deb_docs}/changelog.Debian.gz ${deb_docs}/changelog.gz
  COMMAND gzip -9nkf ${deb_docs}/changelog.Debian ${deb_docs}/changelog
  DEPENDS ${deb_docs}/changelog.Debian ${deb_docs}/changelog VERBATIM)
add_custom_target(debian-docs ALL DEPENDS ${deb_docs}/changelog.Debian.gz ${deb_docs}/changelog.gz)
foreach(package ${CPACK_COMPONENTS_ALL})
  # Only into the packages: `make install` has no Debian documentation folder.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${deb_docs}/changelog.Debian.gz ${deb_docs}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package} EXCLUDE_FROM_ALL)
endforeach()
set(CPACK_DEBIAN_LIBROLLWISE1_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

include(CPack)

# The packages are built, checked with lintian and installed on a clean
# Debian system, where the examples and the Python receipt run. The first
# run makes that system with debootstrap (a few minutes); later runs reuse
# it from the build folder. A sanitizer build's packages are not what
# anyone installs: its suite leaves them out.
if(ROLLWISE_BUILD_TESTS AND NOT ROLLWISE_SANITIZE)
  enable_testing()
  add_test(NAME packages.install_on_clean_debian COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-packages ${CMAKE_BINARY_DIR})
  set_tests_properties(packages.install_on_clean_debian PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77)
endif()
