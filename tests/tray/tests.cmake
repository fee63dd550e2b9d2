# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# The tray: the real executable on an X server of the test's own, read back over a private bus by
# a stand-in tray host.
qt_add_executable(tst_tray ${CMAKE_CURRENT_LIST_DIR}/tst_tray.cpp)
target_link_libraries(tst_tray PRIVATE lumora_test_support Qt6::Test)
lumora_test_build(tst_tray widgets)
target_compile_definitions(tst_tray PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
add_dependencies(tst_tray lumora)
add_test(NAME tst_tray COMMAND tst_tray)
set_tests_properties(tst_tray PROPERTIES
    ENVIRONMENT "QTWEBENGINE_CHROMIUM_FLAGS=${lumora_test_engine_flags}" TIMEOUT 300 LABELS engine COST 12)
