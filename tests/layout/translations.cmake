# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The translation files hold every text of the sources, each translated, and no text the
# sources no longer have: lupdate is run over the sources into copies of them, which must
# then have nothing unfinished or vanished. Run by CTest:
#   cmake -DLUPDATE=<lupdate> -DSOURCE=<src folder> -DSCRATCH=<scratch folder>
#         -DOPTIONS="<lupdate's options>" -DTS_FILES="<.ts files>" -P translations.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(copies)
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name ${ts} NAME)
    file(COPY_FILE ${ts} ${SCRATCH}/${name})
    list(APPEND copies ${SCRATCH}/${name})
endforeach()
# Without -no-obsolete: a text gone from the sources shows as vanished.
list(REMOVE_ITEM OPTIONS -no-obsolete)
execute_process(COMMAND ${LUPDATE} -silent ${OPTIONS} core ui -ts ${copies}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "lupdate failed")
endif()
set(faults)
foreach(copy IN LISTS copies)
    # One list item a line: the entities that hold a ";" are written out first.
    file(READ ${copy} text)
    string(REPLACE "&apos;" "'" text "${text}")
    string(REPLACE "&quot;" "\"" text "${text}")
    string(REPLACE "&amp;" "&" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(source "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<source>([^<]*)")
            set(source "${CMAKE_MATCH_1}")
        endif()
        if(line MATCHES "<translation type=\"(unfinished|vanished|obsolete)\"")
            get_filename_component(name ${copy} NAME)
            list(APPEND faults "${name}: ${CMAKE_MATCH_1}: ${source}")
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
if(faults)
    list(JOIN faults "\n  " said)
    message(FATAL_ERROR "The translations are not up to date with the sources:\n  ${said}\n"
        "Run `cmake --build BUILD --target update_translations`, translate what is new "
        "(Qt Linguist: linguist translations/quarvel_LANG.ts) and commit the .ts files.")
endif()
