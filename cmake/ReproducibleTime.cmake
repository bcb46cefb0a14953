# vistrel_source_date_epoch(SOURCE_DIR OUT): the time a build of these sources
# stamps into what it makes, in seconds since 1970 (SOURCE_DATE_EPOCH, the
# variable the Reproducible Builds project defines for this):
#   - SOURCE_DATE_EPOCH from the environment, if set (dpkg-buildpackage sets it
#     from debian/changelog);
#   - else the time of the last commit, in a git clone;
#   - else the date of data/changelog's latest entry, which a tarball carries.
function(vistrel_source_date_epoch source_dir out)
    if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
        set(${out} ${epoch} PARENT_SCOPE)
        return()
    endif()
    file(STRINGS "${source_dir}/data/changelog" trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "no time for a reproducible build: no SOURCE_DATE_EPOCH, no git "
            "history, and no date in ${source_dir}/data/changelog")
    endif()
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()
