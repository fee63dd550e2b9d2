# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# Installation, the Windows resources of the executable and the packages CPack makes.
# Included from the top-level CMakeLists.txt after the targets exist.
include(GNUInstallDirs)

install(TARGETS lumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The watch's own program, which `lumora --watch` becomes: not for users, so not on the PATH.
if(WIN32)
    install(TARGETS lumora-watch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
    install(TARGETS lumora-watch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumora)
endif()
# The plugins, the browser engine and HTTP, and the program's desktop part: beside the program on
# Windows, in the program's private library folder elsewhere (where the program looks for them,
# see src/app/CMakeLists.txt).
if(WIN32)
    install(TARGETS lumora_engine lumora_network lumora_desktop
            LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
    install(TARGETS lumora_engine lumora_network lumora_desktop
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumora)
endif()

if(UNIX AND NOT APPLE)
    # The menu entry and the icon in the hicolor theme, under the names the entry refers to.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.example.lumora.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    file(GLOB lumora_icon_pngs ${PROJECT_SOURCE_DIR}/assets/icon/lumora-*.png)
    foreach(png IN LISTS lumora_icon_pngs)
        string(REGEX REPLACE ".*/lumora-([0-9]+)\\.png$" "\\1" px "${png}")
        install(FILES ${png} RENAME lumora.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/lumora.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

    # Software-centre metadata, the manual page, and the copyright and changelog files Debian
    # expects. The page and the changelog are gzipped while installing, with -9n (no name or
    # time stamp) so every build makes the same bytes.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.example.lumora.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumora)
    # Bash completion, where Debian's bash-completion loads it when "lumora" is first completed.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/lumora.bash-completion RENAME lumora
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/lumora.lintian-overrides RENAME lumora
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
    # The changelog is the one made below, with the entry for the version built.
    foreach(doc ${PROJECT_SOURCE_DIR}/packaging/lumora.1 ${PROJECT_SOURCE_DIR}/packaging/lumora.zh_CN.1
                ${PROJECT_BINARY_DIR}/packaging/changelog)
        get_filename_component(name ${doc} NAME)
        install(CODE "execute_process(
            COMMAND gzip -9n -c \"${doc}\"
            OUTPUT_FILE \"${PROJECT_BINARY_DIR}/packaging/${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)")
    endforeach()
    install(FILES ${PROJECT_BINARY_DIR}/packaging/lumora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The program speaks Chinese: its manual page does too, where man finds it for a zh_CN locale.
    install(FILES ${PROJECT_BINARY_DIR}/packaging/lumora.zh_CN.1.gz RENAME lumora.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
    # The package carries a Debian revision, so its changelog is Debian's changelog.Debian.gz.
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz RENAME changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumora)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
endif()

if(WIN32)
    # A VERSIONINFO field holds 16 bits, too few for the date in 1.01.20141102: such a part
    # is stored as two fields, 2014 and 1102, and the strings keep the version as written.
    set(LUMORA_RC_VERSION ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
    if(PROJECT_VERSION_PATCH GREATER 65535)
        math(EXPR high "${PROJECT_VERSION_PATCH} / 10000")
        math(EXPR low "${PROJECT_VERSION_PATCH} % 10000")
        list(APPEND LUMORA_RC_VERSION ${high} ${low})
    else()
        list(APPEND LUMORA_RC_VERSION ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK} 0 0)
        list(SUBLIST LUMORA_RC_VERSION 0 4 LUMORA_RC_VERSION)
    endif()
    list(TRANSFORM LUMORA_RC_VERSION REPLACE "^0+([0-9])" "\\1")
    list(JOIN LUMORA_RC_VERSION "," LUMORA_RC_VERSION)
    set(LUMORA_RC_ICON ${PROJECT_SOURCE_DIR}/assets/icon/lumora.ico)
    configure_file(${PROJECT_SOURCE_DIR}/src/program/lumora.rc.in ${PROJECT_BINARY_DIR}/src/lumora.rc @ONLY)
    target_sources(lumora PRIVATE ${PROJECT_BINARY_DIR}/src/lumora.rc)

    # Qt's DLLs, plugins and the WebEngine process go beside lumora.exe (windeployqt, at install
    # time; a static Qt has nothing to add). The desktop part is named too: lumora.exe itself
    # links Qt Core alone, so what the window needs is found only from it.
    if(QT6_IS_SHARED_LIBS_BUILD)
        set(lumora_deploy_script ${PROJECT_BINARY_DIR}/deploy-lumora.cmake)
        file(GENERATE OUTPUT ${lumora_deploy_script} CONTENT "
include(\"${QT_DEPLOY_SUPPORT}\")
qt6_deploy_runtime_dependencies(
    EXECUTABLE \${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:lumora>
    ADDITIONAL_MODULES \${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:lumora_desktop>
    GENERATE_QT_CONF
)")
        install(SCRIPT ${lumora_deploy_script})
    endif()
endif()

set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR "Lumora")
set(CPACK_PACKAGE_CONTACT "Lumora maintainers <maintainers@lumora.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumora looks up the current PM2.5 air quality index of a city in China\n"
    "through a web search that it reads in a hidden browser page, and shows\n"
    "the reading in a small window with a Chinese user interface.\n"
    ".\n"
    "When the search page gives no reading, Lumora asks Open-Meteo, a third\n"
    "party service that then receives the city's name, and computes China's\n"
    "index from its model's estimates. Open-Meteo also gives a city's trend:\n"
    "the last and the next 24 hours, as a chart in a window of its own.\n"
    ".\n"
    "From the command line (lumora CITY...) it looks cities up without a\n"
    "window or a display, and prints one line, or one JSON record, each.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Lumora)
set(CPACK_STRIP_FILES ON)
if(CMAKE_OBJCOPY AND NOT WIN32)
    set(CPACK_LUMORA_OBJCOPY "${CMAKE_OBJCOPY}")
    set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStrip.cmake)
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's version tells builds apart, so that a newer build installs over an older one: a
# release (a commit tagged v<version>) is <version>-1; any other commit adds its time and hash,
# which sort upward commit by commit: 1.01.20141102+git20261215.174831.22ae338-1. The program's
# own version stays the project's. Set when CMake configures the package's build tree.
set(lumora_deb_version ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --exact-match --match v${PROJECT_VERSION}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE not_release
                    OUTPUT_QUIET ERROR_QUIET)
    if(not_release)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                                ${GIT_EXECUTABLE} show -s --format=%cd.%h --date=format-local:%Y%m%d.%H%M%S HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(commit)
            set(lumora_deb_version ${PROJECT_VERSION}+git${commit})
        endif()
    endif()
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION ${lumora_deb_version})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# The package's changelog: the releases' (packaging/changelog) and, for a build between releases,
# an entry on top for the version built, dated as its commit, with what has changed since the
# last release (packaging/changelog.next).
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog lumora_changelog)
if(NOT lumora_deb_version STREQUAL PROJECT_VERSION)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
                            ${GIT_EXECUTABLE} show -s "--date=format-local:%a, %d %b %Y %H:%M:%S +0000" --format=%cd HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE lumora_commit_date
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog.next lumora_changes)
    string(REGEX REPLACE "\n+$" "" lumora_changes "${lumora_changes}")
    set(lumora_changelog "lumora (${lumora_deb_version}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n${lumora_changes}\n\n -- ${CPACK_PACKAGE_CONTACT}  ${lumora_commit_date}\n\n${lumora_changelog}")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog "${lumora_changelog}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Dependencies come from what the binary links (dpkg-shlibdeps; Debian's Qt WebEngine brings its
# helper process along). A font is no library: without a CJK one the Chinese text shows as boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Chinese translation (standard dialogs and buttons) is loaded at run time too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)
