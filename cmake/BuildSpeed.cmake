# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT
#
# What keeps the build short; none of it changes the program, its plugins or the libraries the
# tests exercise (only the tests' own code is built with other flags, below).
# Most of a file's compile time here goes into parsing Qt's headers. Each library parses the ones
# it uses most once, into a precompiled header; the tests share one for each kind of test (core
# or window), made by the first target of that kind. A header the compiler cannot use (other
# flags) is read as text, as without it; CMAKE_DISABLE_PRECOMPILE_HEADERS turns it all off.

# moc and uic read only a target's own files: they need not wait for the libraries it links to be
# built, which leaves the compiler's jobs free to run side by side.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold LUMORA_LINKER_GOLD)

set(lumora_precompiled_core
    <QObject> <QString> <QStringList> <QStringView> <QByteArray> <QList> <QHash> <QUrl> <QTimer>
    <QPointer> <QDateTime> <QVariant> <QRegularExpression>
    <algorithm> <chrono> <functional> <memory> <optional> <variant>)
set(lumora_precompiled_widgets ${lumora_precompiled_core}
    <QApplication> <QWidget> <QPainter> <QEvent> <QLabel> <QMessageBox> <QStatusBar> <QLineEdit>)

# Qt's headers precompiled for a library's own files: `kind` is core or widgets.
function(lumora_precompile_qt target kind)
    target_precompile_headers(${target} PRIVATE ${lumora_precompiled_${kind}})
endfunction()

# One precompiled header for every test of a kind: the first test of that kind makes it (`kind`
# is core or widgets; none for a test whose flags match neither), the others reuse it. Test code
# is built unoptimized: it is not what is measured or shipped, and the optimizer costs more time
# than the tests would save.
function(lumora_test_build target kind)
    if(NOT MSVC)
        target_compile_options(${target} PRIVATE -O0)
    endif()
    # gold links a test in half the time of the default linker.
    if(LUMORA_LINKER_GOLD)
        target_link_options(${target} PRIVATE -fuse-ld=gold)
    endif()
    if(kind STREQUAL "none")
        return()
    endif()
    get_property(owner GLOBAL PROPERTY lumora_test_pch_${kind})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        set(headers ${lumora_precompiled_${kind}} <QTest> <QSignalSpy>)
        if(kind STREQUAL "widgets")
            list(APPEND headers <QTcpServer> <QTcpSocket>)
        endif()
        target_precompile_headers(${target} PRIVATE ${headers})
        set_property(GLOBAL PROPERTY lumora_test_pch_${kind} ${target})
    endif()
    # A test's moc output is included by its own file, which leaves this one empty: loading the
    # precompiled header would be all its work.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()
