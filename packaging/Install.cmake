# Installing: the player, its desktop entry, icons, metainfo and manual page, the package's
# copyright and changelog, and the demo game as data that an installed player finds relative
# to its own folder. Included from the top CMakeLists.txt after the kessary target.
include(GNUInstallDirs)

# The release's version and date are read from the top entry of packaging/changelog, which
# must name the project's version: the manual page, the metainfo and the package agree.
file(STRINGS packaging/changelog kessary_changelog_head LIMIT_COUNT 1)
file(STRINGS packaging/changelog kessary_changelog_sign REGEX "^ -- " LIMIT_COUNT 1)
if(NOT kessary_changelog_head MATCHES "^kessary \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the top entry is not version ${PROJECT_VERSION}")
endif()
if(NOT kessary_changelog_sign MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
  message(FATAL_ERROR "packaging/changelog: the top entry has no date")
endif()
set(kessary_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND kessary_months ${CMAKE_MATCH_2} kessary_month)
math(EXPR kessary_month "${kessary_month} + 1" OUTPUT_FORMAT DECIMAL)
math(EXPR kessary_day "${CMAKE_MATCH_1}")
foreach(part kessary_month kessary_day)
  string(LENGTH ${${part}} length)
  if(length EQUAL 1)
    set(${part} 0${${part}})
  endif()
endforeach()
set(KESSARY_RELEASE_DATE ${CMAKE_MATCH_3}-${kessary_month}-${kessary_day})

# Where software centres find the player's page and screenshot.
set(KESSARY_HOMEPAGE "https://kessary.example/" CACHE STRING "The player's web page, ending in /")
set(KESSARY_APPSTREAM_ID example.kessary.kessary)
configure_file(packaging/kessary.6.in kessary.6 @ONLY)
configure_file(packaging/kessary.metainfo.xml.in ${KESSARY_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(packaging/changelog changelog COPYONLY)
# Compressed without a name or time in the header, so the same sources give the same bytes.
add_custom_command(OUTPUT kessary.6.gz changelog.gz
  COMMAND gzip -9nkf kessary.6 changelog
  DEPENDS ${CMAKE_BINARY_DIR}/kessary.6 ${CMAKE_BINARY_DIR}/changelog)
add_custom_target(kessary_docs ALL DEPENDS kessary.6.gz changelog.gz)

set(KESSARY_GAMES_DIR ${CMAKE_INSTALL_DATADIR}/games/kessary/Games)
set(KESSARY_ICONS_DIR ${CMAKE_INSTALL_DATADIR}/icons)
file(RELATIVE_PATH KESSARY_GAMES_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KESSARY_GAMES_DIR})
file(RELATIVE_PATH KESSARY_ICONS_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KESSARY_ICONS_DIR})
set_property(SOURCE src/platform/Files.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  KESSARY_GAMES_FROM_BIN="${KESSARY_GAMES_FROM_BIN}")
set_property(SOURCE src/shell/PlayerIcon.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  KESSARY_ICONS_FROM_BIN="${KESSARY_ICONS_FROM_BIN}")
# A player run from the build folder takes its window icon from the source tree.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/packaging/icons ${CMAKE_BINARY_DIR}/icons SYMBOLIC)

install(TARGETS kessary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, cmake --install --strip) also drops the compilers' notes, as
# Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kessary\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES packaging/kessary.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES packaging/icons/kessary-${size}.png
    DESTINATION ${KESSARY_ICONS_DIR}/hicolor/${size}x${size}/apps RENAME kessary.png)
endforeach()
install(FILES packaging/icons/kessary.svg DESTINATION ${KESSARY_ICONS_DIR}/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/${KESSARY_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/kessary.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME kessary)
# What a play in the source tree left behind is no part of the game.
install(DIRECTORY Games/LanternGarden DESTINATION ${KESSARY_GAMES_DIR}
  PATTERN iodata EXCLUDE PATTERN scores EXCLUDE PATTERN *.damaged* EXCLUDE
  PATTERN .kessary-lock EXCLUDE)

# cpack -G DEB: a Debian package of what is installed above. scripts/package builds it with
# the binary in games/, where Debian keeps games.
set(CPACK_PACKAGE_NAME kessary)
set(CPACK_PACKAGE_VENDOR "Kessary developers")
set(CPACK_PACKAGE_CONTACT "Kessary developers <kessary@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for games made with the Vorlith game designer")
# Debian's lines of at most 80 columns: CPack keeps the line breaks given here.
set(CPACK_PACKAGE_DESCRIPTION "Kessary plays games made with the Vorlith game designer.
A game is a folder of plain files: objects with their event actions, rooms,
sounds, sprites and a help text. The player loads one and plays it in a window
or on the whole screen until the game ends, and keeps the game's high scores
and stored values between plays. It can also record a play and replay it, or
check a game's files for problems.
.
It comes with a small game of its own, Lantern Garden: a lantern spirit gathers
glow seeds in a night garden while beetles roam.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the player loads at run time without linking it: the screen plugin, fonts, the mixer,
# the synthesiser and its soundfont.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-liberation2, libsdl2-mixer-2.0-0, libfluidsynth3, timgm6mb-soundfont")
# Qt's Wayland plugin: without it a Wayland desktop shows the window through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
