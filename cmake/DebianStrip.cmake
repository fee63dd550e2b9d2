# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT

# Run by CPack on the staged files just before it packs them (CPACK_PRE_BUILD_SCRIPTS). CPack has
# stripped the symbols already; this drops what Debian's own strip step drops as well, the
# compiler's .comment and .note sections, from every ELF file in the package.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_LUMORA_OBJCOPY}" --remove-section=.comment
                                --remove-section=.note "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
