# The Debian package: CPack's DEB generator over the install rules of this folder. Its Depends are
# computed from the programs by dpkg-shlibdeps; the manual pages are compressed in the package only,
# as Debian wants them (a plain cmake --install keeps them as they are).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zelvo! developers")
set(CPACK_PACKAGE_CONTACT ${ZELVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen music intro with a Future Composer replayer")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelvo! is a music intro in the demoscene tradition: a Future Composer 1.4
replayer drives an emulation of the Amiga's four Paula voices while the screen
shows sine-wave bars, a blown-up sprite of a walking turtle and pages of
credits text, 800 x 600 with a scan-line look.

The package also holds the tools around it: fcplay renders any Future
Composer 1.4 module, or the intro's own song, to WAV or raw files and tells
what a module holds; zelvo-frames renders the intro's frames as PNG or raw
pictures without a display; fc14-build builds the intro's song from its
text source.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # zelvo_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZELVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Directories as Debian has them (0755), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)
# The package holds the programs and what belongs to them (the install's default component). The C
# library, its development files and the GStreamer plugin are installed by cmake --install but belong in
# packages of their own under Debian's rules for shared libraries, so they stay out of this one.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
