# vistrel_windows_version(OUT): the project's version as the four numbers of a
# Windows version resource, with commas: 1.2 is 1,2,0,0.
function(vistrel_windows_version out)
    set(version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR})
    foreach(part PATCH TWEAK)
        if(PROJECT_VERSION_${part} STREQUAL "")
            string(APPEND version ",0")
        else()
            string(APPEND version ",${PROJECT_VERSION_${part}}")
        endif()
    endforeach()
    set(${out} ${version} PARENT_SCOPE)
endfunction()
