# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# The program from the command line, without a display: the real executable against a search
# server of the test's own.
qt_add_executable(tst_cli ${CMAKE_CURRENT_LIST_DIR}/tst_cli.cpp)
target_link_libraries(tst_cli PRIVATE lumora_test_support Qt6::Test)
lumora_test_build(tst_cli widgets)
target_compile_definitions(tst_cli PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>"
                                           LUMORA_ENGINE_FILE_NAME="$<TARGET_FILE_NAME:lumora_engine>"
                                           LUMORA_DESKTOP_FILE_NAME="$<TARGET_FILE_NAME:lumora_desktop>")
add_dependencies(tst_cli lumora)
add_test(NAME tst_cli COMMAND tst_cli)
set_tests_properties(tst_cli PROPERTIES
    ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=${lumora_test_engine_flags}" TIMEOUT 300 LABELS engine COST 24)

# The command line as read: a table of arguments and what they ask for, in milliseconds.
lumora_core_test(tst_command_line)
target_link_libraries(tst_command_line PRIVATE lumora_cli)

# The same with the national stations: a stand-in of the platform over HTTPS beside the search server.
qt_add_executable(tst_stations_cli ${CMAKE_CURRENT_LIST_DIR}/tst_stations_cli.cpp)
target_link_libraries(tst_stations_cli PRIVATE lumora_test_support Qt6::Test)
lumora_test_build(tst_stations_cli widgets)
target_compile_definitions(tst_stations_cli PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
add_dependencies(tst_stations_cli lumora)
add_test(NAME tst_stations_cli COMMAND tst_stations_cli)
set_tests_properties(tst_stations_cli PROPERTIES
    ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=${lumora_test_engine_flags}" TIMEOUT 300 LABELS engine COST 4)

# The watch: the real executable's rounds against a search server of the test's own, its
# notifications read back from the notification service on a private bus.
qt_add_executable(tst_watch ${CMAKE_CURRENT_LIST_DIR}/tst_watch.cpp)
target_link_libraries(tst_watch PRIVATE lumora_test_support Qt6::Test)
lumora_test_build(tst_watch widgets)
target_compile_definitions(tst_watch PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
add_dependencies(tst_watch lumora)
add_test(NAME tst_watch COMMAND tst_watch)
set_tests_properties(tst_watch PROPERTIES
    ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=${lumora_test_engine_flags}" TIMEOUT 300 LABELS engine COST 20)
