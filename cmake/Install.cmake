# What `cmake --install` puts where, in the layout a distribution packages (GNUInstallDirs under the
# prefix), and the .deb that `make package` builds from it. The program finds share/tetradio from its
# own location, so the installed tree may sit under any prefix.
include(GNUInstallDirs)

set(TETRADIO_APP_ID org.tetradio.Tetradio)
set(TETRADIO_SHARE ${CMAKE_INSTALL_DATADIR}/tetradio)
set(desktop ${CMAKE_SOURCE_DIR}/app/desktop)
set(staged ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS tetradio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The packed sample book as the build put it beside the executable (tools/bookpack). Fonts are not
# shipped: the program reads DejaVu from Debian's fonts-dejavu-core, a dependency of the package.
set(app_dir ${CMAKE_BINARY_DIR}/app)
install(FILES ${app_dir}/book.json DESTINATION ${TETRADIO_SHARE})
install(DIRECTORY ${app_dir}/content ${app_dir}/subs DESTINATION ${TETRADIO_SHARE})

# The icon, drawn by the packer at every size of the hicolor theme.
add_custom_command(
    OUTPUT ${staged}/icons.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staged}/hicolor
    COMMAND bookpack --icons ${staged}/hicolor ${TETRADIO_APP_ID}
    COMMAND ${CMAKE_COMMAND} -E touch ${staged}/icons.stamp
    DEPENDS bookpack
    COMMENT "Drawing the application's icon"
    VERBATIM)

install(FILES ${desktop}/${TETRADIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${staged}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${desktop}/${TETRADIO_APP_ID}.metainfo.xml.in ${staged}/${TETRADIO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${TETRADIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, made from the program's own --help and --version.
find_program(HELP2MAN help2man)
set(install_outputs ${staged}/icons.stamp)
if(HELP2MAN)
    add_custom_command(
        OUTPUT ${staged}/tetradio.1.gz
        COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
            --name "companion application of a language course book" --output ${staged}/tetradio.1
            $<TARGET_FILE:tetradio>
        COMMAND gzip -n -9 -f ${staged}/tetradio.1
        DEPENDS tetradio
        COMMENT "Making the manual page from tetradio --help"
        VERBATIM)
    list(APPEND install_outputs ${staged}/tetradio.1.gz)
    install(FILES ${staged}/tetradio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "help2man not found (scripts/setup installs it): no manual page is installed")
endif()
add_custom_target(install_files ALL DEPENDS ${install_outputs})

# make package: a .deb in the build folder. Its library dependencies come from what the executable
# links (dpkg-shlibdeps); the font it reads is a data package of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tetradio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tetradio developers")
set(CPACK_PACKAGE_CONTACT "The Tetradio developers <${TETRADIO_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion application of a language course book")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lessons, activities, quiz games, vocabulary with recordings and videos with subtitles of a language\n"
    "course book, downloaded from the school's server; a sample book comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TETRADIO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
