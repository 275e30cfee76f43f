# `cmake --install` puts a playable game under the prefix (GNUInstallDirs):
#   bin/quiver                                   the game
#   share/quiver/                                its assets (settings, levels, the level collection)
#   share/applications/quiver.desktop            the menu entry
#   share/icons/hicolor/scalable/apps/quiver.svg its icon
# The installed binary finds share/quiver from its own path (QUIVER_INSTALLED_ASSETS, relative to
# the folder of the executable), so the source tree is not needed; $QUIVER_ASSETS still overrides.
include(GNUInstallDirs)

if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(QUIVER_INSTALLED_ASSETS "${CMAKE_INSTALL_DATADIR}/quiver")
else()
  file(RELATIVE_PATH QUIVER_INSTALLED_ASSETS "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/quiver")
endif()
target_compile_definitions(engine PRIVATE QUIVER_INSTALLED_ASSETS="${QUIVER_INSTALLED_ASSETS}")

install(TARGETS quiver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quiver)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quiver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quiver.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
