# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# The hidden page on the real engine: what it reads from pages of every kind, how each lookup
# ends, pages that move, hang or lose their renderer.
lumora_gui_test(tst_capture engine)
lumora_gui_test(tst_outcomes engine)
# A robot check, then the national stations' reading.
lumora_gui_test(tst_stations_window engine)
# The search host is asked in Chinese whatever the machine's language: checked with none set.
set_tests_properties(tst_outcomes PROPERTIES ENVIRONMENT_MODIFICATION "LANG=set:C;LC_ALL=set:C;LANGUAGE=unset:")
lumora_gui_test(tst_hostile engine)
lumora_gui_test(tst_moving_pages engine)
lumora_gui_test(tst_renderer engine)
# The test kills the page's renderer itself.
target_link_libraries(tst_renderer PRIVATE Qt6::WebEngineCore)
# The browser's reader on a bare page of the engine.
lumora_gui_test(tst_document_reader engine)
target_link_libraries(tst_document_reader PRIVATE lumora_document_reader)
lumora_gui_test(tst_soak soak)
# The soak test watches the engine's renderer itself.
target_link_libraries(tst_soak PRIVATE Qt6::WebEngineCore)

# Their usual seconds: the longest start first.
set_tests_properties(tst_outcomes PROPERTIES COST 48)
set_tests_properties(tst_soak PROPERTIES COST 36)
set_tests_properties(tst_hostile PROPERTIES COST 20)
set_tests_properties(tst_capture PROPERTIES COST 20)
set_tests_properties(tst_moving_pages PROPERTIES COST 10)
