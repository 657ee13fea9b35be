# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build into a folder of its own and compares what lands there with the list
# of what a package must hold: the two programs and their data, and nothing else (no test
# program, no tool, no benchmark). Run by CTest:
#   cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -DICONS="<icon files>" -P check-install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()
set(expected
    bin/quarvel
    bin/quarvel-info
    share/applications/org.quarvel.Quarvel.desktop
    share/metainfo/org.quarvel.Quarvel.metainfo.xml
    share/man/man1/quarvel.1.gz
    share/man/man1/quarvel-info.1.gz
    share/doc/quarvel/copyright
    share/doc/quarvel/changelog.Debian.gz
    ${ICONS})
file(GLOB_RECURSE found RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT expected)
list(SORT found)
if(NOT found STREQUAL expected)
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    message(FATAL_ERROR "The installed files differ from a package's.\n"
        "Installed but not expected: ${extra}\nExpected but not installed: ${missing}")
endif()
file(REMOVE_RECURSE ${PREFIX})
