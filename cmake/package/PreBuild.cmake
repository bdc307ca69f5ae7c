# Run by CPack after it installed the package's files into its staging folder and before it
# builds the .deb: adds what a Debian package carries besides what `cmake --install` puts
# there (the Debian changelog made from CHANGELOG.md's first entry, the copyright file, the
# lintian overrides) and compresses the manual pages.
include(${CMAKE_CURRENT_LIST_DIR}/ChangelogEntry.cmake)
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${root}/share/man/man1)
  message(FATAL_ERROR "no manual pages in the staging folder ${root}")
endif()
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc} ${root}/share/lintian/overrides)

function(fw_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

# The changelog: Debian's format, from the first entry of CHANGELOG.md, which must be this
# version. A paragraph or a "- " item is one "*" entry; its further lines follow it.
fw_changelog_entry(${CPACK_FORMWRIGHT_SOURCE_DIR}/CHANGELOG.md ${CPACK_PACKAGE_VERSION} date lines)
execute_process(COMMAND date -R -u -d "${date} 12:00:00 UTC" OUTPUT_VARIABLE stamp
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(text "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n")
set(previous_blank TRUE)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    set(previous_blank TRUE)
    continue()
  endif()
  string(REGEX REPLACE "^- " "" item "${line}")
  string(STRIP "${item}" item)
  if(line MATCHES "^- " OR previous_blank)
    string(APPEND text "  * ${item}\n")
  else()
    string(APPEND text "    ${item}\n")
  endif()
  set(previous_blank FALSE)
endforeach()
string(REPLACE "<semicolon>" ";" text "${text}")
string(APPEND text "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${stamp}\n")
file(WRITE ${doc}/changelog "${text}")
fw_gzip(${doc}/changelog)

configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${doc}/copyright COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
               ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME} COPYONLY)

file(GLOB pages ${root}/share/man/man1/*.1)
foreach(page IN LISTS pages)
  fw_gzip(${page})
endforeach()
