# Run by cpack after it has installed the files into its staging folder and
# before it packs them (CPACK_PRE_BUILD_SCRIPTS). CMake makes folders with
# mkdir(2), which the caller's umask cuts down (0700 under umask 077) whatever
# mode it asks for: every staged folder becomes 0755, as a package's must be.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${staged})
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        file(CHMOD "${path}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
