# Install rules and the Debian package. Everything the installed programs need
# comes from the install tree; nothing points back into the sources.
include(GNUInstallDirs)

set(CATOPTRIC_APP_ID io.github.catoptric.Catoptric CACHE STRING "The AppStream id of the desktop program")
set(CATOPTRIC_HOMEPAGE "https://github.com/catoptric/catoptric" CACHE STRING
    "The project's home page; the AppStream screenshots are taken from it")
set(CATOPTRIC_MAINTAINER "Catoptric developers <catoptric@users.noreply.github.com>" CACHE STRING
    "The Debian package's maintainer")

install(TARGETS catoptric catoptric-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/cylinder-mirror.json examples/cone-mirror.json examples/glass-sphere.json
              examples/picture.bmp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/catoptric/examples)

# Manual pages, compressed as Debian wants them (man reads them so everywhere).
set(manuals "")
foreach(page catoptric catoptric-render)
  configure_file(docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
                     COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/${page}.1.gz
                     DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND manuals ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(catoptric_manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES data/catoptric.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/catoptric.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/icons/catoptric.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES data/icons/catoptric-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME catoptric.png)
endforeach()
configure_file(data/catoptric.metainfo.xml ${CMAKE_BINARY_DIR}/${CATOPTRIC_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CATOPTRIC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/catoptric)
configure_file(data/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog} COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${changelog}
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(catoptric_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/catoptric)

# cpack -G DEB in the build folder; the dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME catoptric)
set(CPACK_PACKAGE_VENDOR "Catoptric")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design and compute mirror anamorphoses")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Catoptric designs and computes mirror anamorphoses: distorted pictures,\n"
    "printed on paper, that look right when seen from one eye point in a curved\n"
    "mirror (or through a transparent body) standing on the sheet.\n"
    "A small 3-D scene of spheres, cylinders, cones, ellipsoids, planes and a\n"
    "camera is built in a side view; Catoptric traces the rays and paints the\n"
    "print at true size, as a bitmap or as a PDF tiled over pages. The command\n"
    "line program catoptric-render prints scene files without a screen.")
set(CPACK_PACKAGE_CONTACT "${CATOPTRIC_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${CATOPTRIC_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins and fonts are loaded at run time, where dpkg-shlibdeps cannot see them:
# WebP and TIFF pictures, and the text on printed sheets.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
