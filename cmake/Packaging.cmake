# A Debian package of the installed files: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VENDOR "The Vistrel developers")
set(CPACK_PACKAGE_CONTACT "The Vistrel developers <vistrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screen magnifier and pixel inspector")
# Lines under 80 characters: Debian shows the description as it is written.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vistrel shows the screen around the mouse pointer enlarged (x1 to x15), by\n"
    "plain pixel blocks or an exact Lanczos-3 rescale, with the colour and the\n"
    "position under the pointer, and copies the zoomed or the unmagnified area to\n"
    "the clipboard. Its command is tavorix.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/vistrel")
# Run-time dependencies worked out from the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The same sources give the same package, whatever the build folder, the umask,
# the time zone or the time of the build: the folders and the archive's members
# get fixed modes, and the times inside the archives are the last commit's
# (CPackProjectConfig.cmake.in, read each time cpack runs).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(VISTREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in
    ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
