# The Windows build's tests run under wine (label windows), in prefixes the tests make in the build
# tree (wine/). Included by tests/CMakeLists.txt before the tests it declares for every build.
set(QV_LINUX_BUILD "" CACHE PATH
  "A Linux build of the same source: its replay tool, xtool and random-script, for the tests that compare with it")

set(wine_sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine.sh)
set(unit_root ${CMAKE_BINARY_DIR}/wine/unit)

# The prefix of the tests without a display, with its wineserver kept running while they run.
add_test(NAME windows_wine_start COMMAND bash ${wine_sh} ${unit_root} --start)
add_test(NAME windows_wine_stop COMMAND bash ${wine_sh} ${unit_root} --stop)
set_tests_properties(windows_wine_start PROPERTIES FIXTURES_SETUP wine_unit LABELS windows TIMEOUT 120)
set_tests_properties(windows_wine_stop PROPERTIES FIXTURES_CLEANUP wine_unit LABELS windows)
set(no_display "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
set_tests_properties(windows_wine_start windows_wine_stop PROPERTIES ENVIRONMENT_MODIFICATION "${no_display}")

# ctest runs the Windows executables through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${wine_sh} ${unit_root})

# googletest has no mingw build in Debian: built here from its sources (package googletest), whose
# targets bear the names of the installed package's (GTest::gtest, GTest::gtest_main).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
