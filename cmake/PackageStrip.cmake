# Run by cpack once the files are staged: removes the .comment section (the compiler's version
# strings) from the programs and the plugin, which the strip of CPACK_STRIP_FILES leaves in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*")
foreach(f IN LISTS staged)
    file(READ "${f}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_PICTOMA_OBJCOPY}" --remove-section=.comment "${f}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "objcopy could not remove .comment from ${f}")
        endif()
    endif()
endforeach()
