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

# Manual page: .TH LUMORA 1 date "Lumora VERSION" ...
file(STRINGS ${PACKAGING}/lumora.1 th REGEX "^\\.TH ")
string(REGEX MATCH "\"Lumora ([^\"]*)\"" found "${th}")
expect("manual page" "${CMAKE_MATCH_1}")
