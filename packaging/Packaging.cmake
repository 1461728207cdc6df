# The installed files beyond the executables, and `make package`: Debian packages built by CPack
# from the one build, `rotaplan-cli` (the terminal, no Qt) from every build and `rotaplan` (the
# window) from a build with the windows.
include(GNUInstallDirs)

set(packages rotaplan-cli)
if(ROTAPLAN_GUI)
  list(APPEND packages rotaplan)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${ROTAPLAN_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT rotaplan)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${ROTAPLAN_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT rotaplan)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/rotaplan${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ROTAPLAN_APP_ID}.png COMPONENT rotaplan)
  endforeach()
endif()

# Debian wants the manual pages and the changelog compressed, without a time stamp.
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(compressed_dir ${CMAKE_BINARY_DIR}/packaging)
set(compressed)
list(TRANSFORM packages APPEND .1 OUTPUT_VARIABLE manual_pages)
foreach(file ${manual_pages} changelog)
  add_custom_command(
    OUTPUT ${compressed_dir}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND gzip -9n -c ${packaging_dir}/${file} > ${compressed_dir}/${file}.gz
    DEPENDS ${packaging_dir}/${file}
    VERBATIM)
  list(APPEND compressed ${compressed_dir}/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

# Each package carries its manual page, and the copyright file and changelog in its doc folder.
foreach(package ${packages})
  install(FILES ${compressed_dir}/${package}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${package})
  install(FILES ${packaging_dir}/copyright ${compressed_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rotaplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${packages})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE rotaplan)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://rotaplan.example.org/)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Rotaplan developers <developers@rotaplan.example.org>")

set(CPACK_DEBIAN_ROTAPLAN_PACKAGE_NAME rotaplan)
set(CPACK_DEBIAN_ROTAPLAN_PACKAGE_RECOMMENDS fonts-wine)
# CPack indents the lines after the first.
set(CPACK_DEBIAN_ROTAPLAN_DESCRIPTION "editor for a game server's map rotation
Rotaplan edits mapcycle.txt, the list of maps a game server plays in turn.
It shows the maps found in the game folder's maps sub-folder beside the
current rotation: maps are added (the selected ones, all, or one at random),
removed, shuffled and reordered, and the rotation is written back on saving.")

set(CPACK_DEBIAN_ROTAPLAN-CLI_PACKAGE_NAME rotaplan-cli)
set(CPACK_DEBIAN_ROTAPLAN-CLI_DESCRIPTION "check a game server's map rotation in the terminal
rotaplan-cli checks mapcycle.txt, the list of maps a game server plays in
turn, against the maps in the game folder's maps sub-folder, and fixes what
has exactly one fix. It needs neither a display nor Qt, so it runs on a
headless server. The window program is in the rotaplan package.")
include(CPack)
