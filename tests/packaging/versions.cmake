# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# cmake -DVERSION=<project version> -DPACKAGING=<packaging folder> -DWINDOW=<Unit1.ui> -P versions.cmake
# Fails unless the newest entry of each release list in PACKAGING, and the version field of the
# window's layout, is VERSION: the project's version is the one the others follow.
function(expect what found)
    if(NOT found STREQUAL VERSION)
        message(SEND_ERROR "${what}: the version there is '${found}', the project version is ${VERSION}")
    endif()
endfunction()

# Debian changelog: the first line is "lumora (VERSION) distribution; urgency=...".
file(STRINGS ${PACKAGING}/changelog first LIMIT_COUNT 1)
string(REGEX REPLACE "^lumora \\(([^)]*)\\).*" "\\1" found "${first}")
expect(changelog "${found}")

# AppStream: releases are listed newest first.
file(READ ${PACKAGING}/com.example.lumora.metainfo.xml metainfo)
string(REGEX MATCH "<release [^>]*version=\"([^\"]*)\"" found "${metainfo}")
expect(metainfo "${CMAKE_MATCH_1}")

# Manual page: .TH LUMORA 1 date "Lumora VERSION" ...
file(STRINGS ${PACKAGING}/lumora.1 th REGEX "^\\.TH ")
string(REGEX MATCH "\"Lumora ([^\"]*)\"" found "${th}")
expect("manual page" "${CMAKE_MATCH_1}")

# The window's layout: the version field the title and the update address are made from.
file(READ ${WINDOW} ui)
string(FIND "${ui}" "name=\"Edit_SoftVer\"" at)
string(SUBSTRING "${ui}" ${at} -1 field)
string(REGEX MATCH "<property name=\"text\">[ \n]*<string>([^<]*)</string>" found "${field}")
expect("window layout" "${CMAKE_MATCH_1}")
