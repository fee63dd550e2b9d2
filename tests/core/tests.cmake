# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# Plain logic: milliseconds, no engine, no window.
lumora_core_test(tst_matcher)
lumora_core_test(tst_passage)
# The level table is checked against the chart's source.
target_compile_definitions(tst_passage PRIVATE LUMORA_STANDARDS_SVG="${PROJECT_SOURCE_DIR}/assets/standards.svg")
# The benchmark's statistics: plain logic, tested like the core.
lumora_core_test(tst_verdict)
target_link_libraries(tst_verdict PRIVATE lumora_bench_statistics)
lumora_core_test(tst_addresses)
lumora_core_test(tst_address_policy)
lumora_core_test(tst_lookups)
lumora_core_test(tst_china_aqi)
lumora_core_test(tst_trend)
lumora_core_test(tst_station_feed)
lumora_core_test(tst_watch_schedule)
lumora_core_test(tst_navigation_machine)
lumora_core_test(tst_robot_check)
lumora_core_test(tst_result_record)

# The second source's client against servers of the test's own: Qt Network, no engine, no window.
qt_add_executable(tst_open_meteo ${CMAKE_CURRENT_LIST_DIR}/tst_open_meteo.cpp)
target_link_libraries(tst_open_meteo PRIVATE lumora_network_transport lumora_test_servers Qt6::Test)
lumora_test_build(tst_open_meteo none) # Qt Network's flags: the core tests' header does not fit
add_test(NAME tst_open_meteo COMMAND tst_open_meteo)
set_tests_properties(tst_open_meteo PROPERTIES LABELS unit COST 5)

# The authorities of SSL_CERT_FILE beside the system's: Qt Network, no server.
qt_add_executable(tst_certificate_file ${CMAKE_CURRENT_LIST_DIR}/tst_certificate_file.cpp)
target_link_libraries(tst_certificate_file PRIVATE lumora_network_transport lumora_test_servers Qt6::Test)
lumora_test_build(tst_certificate_file none)
add_test(NAME tst_certificate_file COMMAND tst_certificate_file)
set_tests_properties(tst_certificate_file PROPERTIES LABELS unit)

# The stations' client and sources against a stand-in of the platform over HTTPS with the tests'
# own certificate: Qt Network, no engine, no window.
qt_add_executable(tst_stations ${CMAKE_CURRENT_LIST_DIR}/tst_stations.cpp)
target_link_libraries(tst_stations PRIVATE lumora_network_transport lumora_test_servers Qt6::Test)
lumora_test_build(tst_stations none)
add_test(NAME tst_stations COMMAND tst_stations)
set_tests_properties(tst_stations PROPERTIES LABELS unit COST 7)
