# The Debian package, made by CPack from what `cmake --install` installs:
#   cmake --build <build> --target package      (or: cd <build> && cpack)
# gives <build>/formwright_<version>_<arch>.deb. Its dependencies come from dpkg-shlibdeps;
# the programs go to /usr/lib/formwright with links in /usr/bin (fw_install_program).
# scripts/package-test.sh builds it, checks it with lintian, installs it, runs it and
# removes it again.
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(FORMWRIGHT_MAINTAINER "Formwright developers <formwright@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME formwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Formwright developers")
set(CPACK_PACKAGE_CONTACT "${FORMWRIGHT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch editor for the form files of a visual form designer")
set(CPACK_PACKAGE_DESCRIPTION
"Formwright deletes or replaces property lines in many form files (*.dfm) at
once: each binary form is turned into its text form, the ticked rules are
applied, and the form is written back, with a backup beside it.
.
The package holds the desktop program (formwright, Qt 6 Widgets) with its
translated interface, and the same engine on the command line (formwright-cli),
including the dictionary commands.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FORMWRIGHT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The desktop program finds Qt's own translations where Debian keeps them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# What only the package carries is added in the staging folder, so that `cmake --install`
# installs the files as they are: the Debian changelog and copyright file, the lintian
# overrides that explain the tags it keeps, and the manual pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/PreBuild.cmake)
set(CPACK_FORMWRIGHT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)

# The changelog begins with this version's entry; the package build stops otherwise, and so
# does this test, so that a version change without its entry shows in CTest already.
if(FORMWRIGHT_TESTS)
  add_test(NAME Release.ChangelogStartsWithTheVersion
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_LIST_DIR}/package/ChangelogEntry.cmake)
endif()
