# Run by cpack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS). cpack's ar
# writer takes each member's mode (debian-binary, control.tar.gz, data.tar.gz)
# from the file it wrote, that is from the caller's umask: every member header
# gets 100644, and the package file itself 0644, so that the same files give
# the same package under any umask. A .deb is a BSD ar archive: "!<arch>\n",
# then per member a 60-byte header (name 16, time 12, owner 6, group 6, mode 8,
# size 10, "`\n") and the member, padded to an even length.
foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" total)
    set(at 8)
    while(at LESS total)
        file(READ "${package}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        if(NOT size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(COMMAND printf "%-8s" 100644
            COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${package}: could not set the mode of the member at byte ${at}")
        endif()
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
    file(CHMOD "${package}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
