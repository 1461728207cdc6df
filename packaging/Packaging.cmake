# The installed files beyond the executable, and `make package`: a Debian package built by CPack.
include(GNUInstallDirs)

set(ROTAPLAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/rotaplan)

install(FILES ${PROJECT_SOURCE_DIR}/resources/${ROTAPLAN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${ROTAPLAN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/rotaplan${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ROTAPLAN_APP_ID}.png)
endforeach()

# Debian wants the manual page and the changelog compressed, without a time stamp.
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(compressed ${CMAKE_BINARY_DIR}/packaging/rotaplan.1.gz
               ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${packaging_dir}/rotaplan.1 > ${CMAKE_BINARY_DIR}/packaging/rotaplan.1.gz
  COMMAND gzip -9n -c ${packaging_dir}/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${packaging_dir}/rotaplan.1 ${packaging_dir}/changelog
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/rotaplan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/copyright DESTINATION ${ROTAPLAN_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${ROTAPLAN_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rotaplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://rotaplan.example.org/)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Rotaplan developers <developers@rotaplan.example.org>")
# CPack indents the lines after the first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "editor for a game server's map rotation
Rotaplan edits mapcycle.txt, the list of maps a game server plays in turn.
It shows the maps found in the game folder's maps sub-folder beside the
current rotation: maps are added (the selected ones, all, or one at random),
removed, shuffled and reordered, and the rotation is written back on saving.")
include(CPack)
