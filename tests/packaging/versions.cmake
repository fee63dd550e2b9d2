# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# cmake -DVERSION=<project version> -DPACKAGING=<packaging folder> -P versions.cmake
# Fails unless the newest entry of each release list in PACKAGING is VERSION: the project's
# version is the one the others follow. (The window fills its version field from the project's.)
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

# Manual pages: .TH LUMORA 1 date "Lumora VERSION" ..., the Chinese one dated as the English.
file(STRINGS ${PACKAGING}/lumora.1 th REGEX "^\\.TH ")
string(REGEX MATCH "\"Lumora ([^\"]*)\"" found "${th}")
expect("manual page" "${CMAKE_MATCH_1}")
file(STRINGS ${PACKAGING}/lumora.zh_CN.1 th_zh REGEX "^\\.TH ")
string(REGEX MATCH "\"Lumora ([^\"]*)\"" found "${th_zh}")
expect("Chinese manual page" "${CMAKE_MATCH_1}")
string(REGEX MATCH "^\\.TH LUMORA 1 ([0-9-]+)" date "${th}")
set(date_en "${CMAKE_MATCH_1}")
string(REGEX MATCH "^\\.TH LUMORA 1 ([0-9-]+)" date "${th_zh}")
if(NOT CMAKE_MATCH_1 STREQUAL date_en)
    message(SEND_ERROR "Chinese manual page: dated ${CMAKE_MATCH_1}, the English one ${date_en}")
endif()
