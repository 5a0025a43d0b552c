# Install rules (`cmake --install`), laid out as Debian's games expect:
#   <prefix>/games/doded-tumblor                  the launcher a player types or a menu starts
#   <prefix>/lib/games/doded-tumblor/tumblor      the binary (architecture-dependent)
#   <prefix>/share/games/doded-tumblor/           config.xml and data/ (the same on every
#                                                 architecture), the folder the game runs in
# plus the desktop entry, the icon in the hicolor theme, the AppStream metainfo and the manual
# page. The tools are not installed. The Debian package (debian/) installs through these rules.
set(TUMBLOR_PACKAGE doded-tumblor)
set(TUMBLOR_APP_ID io.github.doded_tumblor.DodedTumblor)
set(TUMBLOR_INSTALL_GAMES games)
set(TUMBLOR_INSTALL_LIB lib/games/${TUMBLOR_PACKAGE})
set(TUMBLOR_INSTALL_DATA share/games/${TUMBLOR_PACKAGE})
# Absolute paths for the launcher and the desktop entry.
set(TUMBLOR_FULL_GAMES ${CMAKE_INSTALL_PREFIX}/${TUMBLOR_INSTALL_GAMES})
set(TUMBLOR_FULL_LIB ${CMAKE_INSTALL_PREFIX}/${TUMBLOR_INSTALL_LIB})
set(TUMBLOR_FULL_DATA ${CMAKE_INSTALL_PREFIX}/${TUMBLOR_INSTALL_DATA})

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(configured ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/doded-tumblor.in ${configured}/doded-tumblor @ONLY)
configure_file(${packaging}/doded-tumblor.desktop.in ${configured}/${TUMBLOR_APP_ID}.desktop @ONLY)
configure_file(${packaging}/doded-tumblor.metainfo.xml.in
               ${configured}/${TUMBLOR_APP_ID}.metainfo.xml @ONLY)
# The manual page's title line carries the version.
configure_file(${packaging}/doded-tumblor.6 ${configured}/doded-tumblor.6 @ONLY)

install(TARGETS tumblor RUNTIME DESTINATION ${TUMBLOR_INSTALL_LIB})
install(PROGRAMS ${configured}/doded-tumblor DESTINATION ${TUMBLOR_INSTALL_GAMES})
install(FILES ${CMAKE_SOURCE_DIR}/app/config.xml DESTINATION ${TUMBLOR_INSTALL_DATA})
install(FILES ${configured}/${TUMBLOR_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${configured}/${TUMBLOR_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${configured}/doded-tumblor.6 DESTINATION share/man/man6)
# Replay files by their first line (and the .replay ending), so that opening one starts the game.
install(FILES ${packaging}/doded-tumblor.mime.xml DESTINATION share/mime/packages
        RENAME ${TUMBLOR_PACKAGE}.xml)

# The data folder and the icons come from the content tool, so a build without the tools has
# none to install.
if(TUMBLOR_BUILD_TOOLS)
  install(DIRECTORY ${TUMBLOR_GAME_DIR}/data/ DESTINATION ${TUMBLOR_INSTALL_DATA}/data)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${TUMBLOR_GAME_DIR}/data/icon-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TUMBLOR_PACKAGE}.png)
  endforeach()
endif()
