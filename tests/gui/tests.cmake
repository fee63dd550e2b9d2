# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# The window: its controls, the trend window, links, what screen readers are told, dense screens,
# Qt's own texts, a missing engine, and the program started as a process. Each takes about a
# second: they are unit tests.
lumora_gui_test(tst_window unit)
lumora_gui_test(tst_trend_window unit)
lumora_gui_test(tst_query unit)
lumora_gui_test(tst_links unit)
lumora_gui_test(tst_accessibility unit)
lumora_gui_test(tst_hidpi unit)
# The test compares the pictures with their sources drawn by Qt SVG.
target_link_libraries(tst_hidpi PRIVATE Qt6::Svg)
lumora_gui_test(tst_translation unit)
# Qt's texts are Chinese whatever the system's language: checked with none set.
set_tests_properties(tst_translation PROPERTIES ENVIRONMENT_MODIFICATION "LANG=set:C;LC_ALL=set:C;LANGUAGE=unset:")
lumora_gui_test(tst_no_engine unit)
target_compile_definitions(tst_no_engine PRIVATE LUMORA_ENGINE_FILE_NAME="$<TARGET_FILE_NAME:lumora_engine>")

# The program itself, started as a separate process.
qt_add_executable(tst_program ${CMAKE_CURRENT_LIST_DIR}/tst_program.cpp)
# It also runs itself as the program (main() as the program has it, the search host its own).
target_link_libraries(tst_program PRIVATE lumora_app lumora_test_support Qt6::Test)
lumora_test_build(tst_program widgets)
target_compile_definitions(tst_program PRIVATE LUMORA_EXECUTABLE="$<TARGET_FILE:lumora>")
add_dependencies(tst_program lumora)
add_test(NAME tst_program COMMAND tst_program)
set_tests_properties(tst_program PROPERTIES TIMEOUT 120 LABELS unit)
