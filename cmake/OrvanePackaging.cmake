# The Debian package of the installed tree (`./dev package`, or cpack in the
# build folder). Library dependencies are computed from the binaries by
# dpkg-shlibdeps; only the data packages the programs open by path are named.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trailwick3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvane <maintainers@orvane.studio>")
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "off-grid camper-van build planner in 3D")
# The summary above is the synopsis line; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Trailwick 3D plans the interior build of an off-grid camper van and shows
it in 3D: mass and axle split, solar harvest under clear or cloudy sky,
water and battery reserves and the resulting off-grid days, changed with
buttons, sliders, keys and offline voice commands. Builds are shared as
orvane-3d: links.

The package also holds the orvane command-line tool, which scripts the
kit the app is built on.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvane.studio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by path or loaded as plug-ins at run time, so no library dependency
# brings them: the interface fonts and symbol font, the monospaced figures
# and the build sheet's face, the text recognition model `orvane audit`
# loads, and PLplot's Cairo device the build sheet draws its charts with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-inter, fonts-quicksand, fonts-material-design-icons-iconfont, fonts-dejavu-core, tesseract-ocr-eng, plplot-driver-cairo")
# E-mail drafts and opening links go through the desktop's handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Packaging installs what is built; it does not start a build of every test
# and benchmark (./dev package builds first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Debian wants a copyright file and, for a package made here, a changelog.
set(doc ${CMAKE_BINARY_DIR}/generated/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${doc}/changelog @ONLY)
add_custom_command(OUTPUT ${doc}/changelog.gz
  COMMAND gzip -9nkf ${doc}/changelog
  DEPENDS ${doc}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${doc}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright ${doc}/changelog.gz
        DESTINATION share/doc/${CPACK_PACKAGE_NAME})

include(CPack)
