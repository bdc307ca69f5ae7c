# Shared build settings and the helpers every folder uses.

add_library(formwright_options INTERFACE)
target_compile_options(formwright_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference)
if(FORMWRIGHT_WERROR)
  target_compile_options(formwright_options INTERFACE -Werror)
endif()
if(FORMWRIGHT_SANITIZE)
  target_compile_options(formwright_options INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(formwright_options INTERFACE -fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for coverage and the sanitizers; only the
# fuzz targets themselves link libFuzzer's driver (fuzz/CMakeLists.txt).
if(FORMWRIGHT_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(formwright_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(formwright_options INTERFACE -fsanitize=address,undefined)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# fw_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder; headers are included as "<folder>/<file>.h" from the root.
function(fw_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC formwright_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY FW_LIBRARIES ${target})
  # Nothing of a library compiles before its includes have passed the layer check.
  add_dependencies(${target} fw_layer_check)
endfunction()

# The layers the build enforces: a library may include the headers of the libraries it
# links (directly or through them) and no others. Run at the end of the top folder, when
# every library and its link line are known.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL fw_check_layers)

# fw_test(<target> SOURCES ... [DEPS ...])
# A GoogleTest program discovered by CTest; tests get their fixture folder from
# the build, never from the current folder.
# On Windows, a source in FW_POSIX_ONLY_TESTS (set by tests/CMakeLists.txt: paths below tests/,
# with the reason in FW_POSIX_ONLY_REASON_<path>) is left out and stands in CTest as one
# skipped test that says why.
function(fw_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(WIN32)
    foreach(source IN LISTS ARG_SOURCES)
      file(RELATIVE_PATH below ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      if(below IN_LIST FW_POSIX_ONLY_TESTS)
        list(REMOVE_ITEM ARG_SOURCES ${source})
        get_filename_component(stem ${source} NAME_WE)
        add_test(NAME ${target}.${stem}.SkippedOnWindows
          COMMAND ${CMAKE_COMMAND} -E echo "Skipped under Windows: ${FW_POSIX_ONLY_REASON_${below}}")
        set_tests_properties(${target}.${stem}.SkippedOnWindows PROPERTIES
          PASS_REGULAR_EXPRESSION "^$" FAIL_REGULAR_EXPRESSION "^$" SKIP_REGULAR_EXPRESSION "Skipped under Windows")
      endif()
    endforeach()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE formwright_test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  set(properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # The Wine server of the run is stopped after the last test (tests/CMakeLists.txt).
    set(properties FIXTURES_REQUIRED wine)
    if(ARG_ENVIRONMENT)
      list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# fw_install_program(<target>)
# Installs a program into lib/formwright, where its dictionary and settings live beside the
# real executable, and links it from bin.
include(GNUInstallDirs)
set(FORMWRIGHT_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/formwright)
function(fw_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${FORMWRIGHT_PROGRAM_DIR})
  set(bindir "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  install(CODE "
    file(MAKE_DIRECTORY \"${bindir}\")
    file(CREATE_LINK \"../${FORMWRIGHT_PROGRAM_DIR}/${target}\" \"${bindir}/${target}\" SYMBOLIC)
    message(STATUS \"Installing: ${bindir}/${target} -> ../${FORMWRIGHT_PROGRAM_DIR}/${target}\")")
endfunction()

# The Windows build's static libzip names zlib's target without looking for it; the static
# zlib, not the import library of its DLL.
if(WIN32)
  # Static libraries only (the platform files put the DLLs' import libraries first).
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
endif()
