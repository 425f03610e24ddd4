# Install rules and the Debian package. `cmake --install` puts the program in bin/, the demo in
# share/evoruvozu/demo, the desktop entry, the AppStream metainfo, the icon (SVG and PNG sizes)
# and the man page; `cpack -G DEB` (or the `package` target) builds the .deb from the same.
include(GNUInstallDirs)

set(EVO_PACKAGE_MAINTAINER "Viziz Evoruvozu developers <maintainers@evoruvozu.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(evo_app_id org.evoruvozu.Evoruvozu)
set(evo_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(evo_generated ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS evoruvozu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The game controllers' shipped mapping file, read from ../share/evoruvozu beside the program.
install(FILES ${PROJECT_SOURCE_DIR}/data/controllers.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/evoruvozu)
# The remote cab's panel page, served from share/evoruvozu/remote.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/remote/ DESTINATION ${CMAKE_INSTALL_DATADIR}/evoruvozu/remote)
# The generated demo; sanitizer builds do not generate it.
install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/evoruvozu/demo
        OPTIONAL)
install(FILES ${evo_packaging}/${evo_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${evo_packaging}/${evo_app_id}.metainfo.xml.in
               ${evo_generated}/${evo_app_id}.metainfo.xml @ONLY)
install(FILES ${evo_generated}/${evo_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${evo_packaging}/evoruvozu.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        OPTIONAL)

# The man page and the package's changelog, compressed as Debian installs them.
# The man page's keys and script commands come from the tables --help prints.
configure_file(${evo_packaging}/evoruvozu.6.in ${evo_generated}/evoruvozu.6.page @ONLY)
add_custom_command(
  OUTPUT ${evo_generated}/evoruvozu.6
  COMMAND evo_manpage ${evo_generated}/evoruvozu.6.page ${evo_generated}/evoruvozu.6
  DEPENDS evo_manpage ${evo_generated}/evoruvozu.6.page
  COMMENT "Writing the man page"
  VERBATIM)
configure_file(${evo_packaging}/changelog ${evo_generated}/changelog @ONLY)
find_program(EVO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${evo_generated}/evoruvozu.6.gz ${evo_generated}/changelog.gz
  COMMAND ${EVO_GZIP} -9nf -k ${evo_generated}/evoruvozu.6 ${evo_generated}/changelog
  DEPENDS ${evo_generated}/evoruvozu.6 ${evo_generated}/changelog
  COMMENT "Compressing the man page and the changelog"
  VERBATIM)
add_custom_target(docs ALL DEPENDS ${evo_generated}/evoruvozu.6.gz ${evo_generated}/changelog.gz)
install(FILES ${evo_generated}/evoruvozu.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${evo_packaging}/copyright ${evo_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual, which the man page and --help point at.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${evo_packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME evoruvozu)

# The Debian package. Depends come from dpkg-shlibdeps, plus what the program opens itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME evoruvozu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Viziz Evoruvozu developers")
set(CPACK_PACKAGE_CONTACT ${EVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "train driving simulator on a video filmed from the cab")
# The summary is the synopsis line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Viziz Evoruvozu drives a train along a route that is a video filmed from the\n"
    "driver's cab: the video's frame is the train's position. Around the video stand\n"
    "the cab's needles, lamps, signal and speed-limit boards and clocks. Drive with\n"
    "the keyboard, the mouse wheel, a game controller or a master controller on a\n"
    "serial port. A demo route with two trains is included.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The cab's fixed-pitch font is found through fontconfig, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The demo is mostly compressed video: xz would take minutes and save almost nothing.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
