# Installing the game the way a Linux desktop expects, and packing it as a
# Debian package: the program, its sounds, a launcher entry, icons, AppStream
# metadata, the replay checker, their manual pages and the documents Debian
# asks for.

set(ZELMUR_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

# An install by hand puts the program in bin/, which is on the PATH for
# ~/.local and /usr/local; the Debian package puts it in /usr/games, where
# Debian keeps games. The package packs every component but by_hand; a plain
# install leaves out debian_games.
install(TARGETS zelmur RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT by_hand)
install(TARGETS zelmur RUNTIME DESTINATION games COMPONENT debian_games EXCLUDE_FROM_ALL)
# The program finds its sounds by one path from its own folder, so both
# places must lie at the same depth under the prefix.
file(RELATIVE_PATH zelmur_data_from_games
     ${CMAKE_INSTALL_PREFIX}/games ${CMAKE_INSTALL_PREFIX}/${ZELMUR_INSTALL_DATADIR})
if(NOT zelmur_data_from_games STREQUAL ZELMUR_DATA_FROM_PROGRAM)
  message(FATAL_ERROR "the program in ${CMAKE_INSTALL_BINDIR} and in games would look for its "
                      "sounds in different places; install it one folder below the prefix")
endif()

# The replay checker goes beside the game, in bin/ or, in the package, in
# /usr/games: a package of Debian's games section keeps its programs there.
install(TARGETS zelmur-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT by_hand)
install(TARGETS zelmur-replay RUNTIME DESTINATION games COMPONENT debian_games EXCLUDE_FROM_ALL)

if(NOT ZELMUR_SOUNDS)
  message(FATAL_ERROR "ZELMUR_SOUNDS must list the sound files before packaging is set up")
endif()
foreach(sound IN LISTS ZELMUR_SOUNDS)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/assets/${sound} DESTINATION ${ZELMUR_INSTALL_DATADIR})
endforeach()

install(FILES ${ZELMUR_PACKAGING_DIR}/zelmur.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZELMUR_PACKAGING_DIR}/org.example.zelmur.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256)
  install(FILES ${ZELMUR_PACKAGING_DIR}/icons/${size}x${size}/zelmur.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZELMUR_PACKAGING_DIR}/zelmur.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog go out compressed as Debian wants them:
# gzip at its best, with no name or time stamp inside, so the same source
# always gives the same bytes.
function(zelmur_gzip source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
set(zelmur_docs ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${zelmur_docs})
zelmur_gzip(${ZELMUR_PACKAGING_DIR}/zelmur.6 ${zelmur_docs}/zelmur.6.gz)
zelmur_gzip(${ZELMUR_PACKAGING_DIR}/zelmur-replay.6 ${zelmur_docs}/zelmur-replay.6.gz)
zelmur_gzip(${ZELMUR_PACKAGING_DIR}/changelog ${zelmur_docs}/changelog.gz)
install(FILES ${zelmur_docs}/zelmur.6.gz ${zelmur_docs}/zelmur-replay.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${zelmur_docs}/changelog.gz ${ZELMUR_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zelmur maintainers")
set(CPACK_PACKAGE_CONTACT "Zelmur maintainers <maintainers@zelmur.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game in a tunnel drawn with red lines")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of everything but the by-hand program.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debian_games)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME zelmur)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description under the summary line; CPack indents each line.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "You look into a tunnel from its mouth: a cannon travels round the inner"
  "ring and fires shots outward, and you hold a lane at the rim and catch"
  "them. Every level brings more lanes and rings, faster shots, and a tunnel"
  "that changes colour, wobbles, turns and breathes.")
# Depends is worked out by dpkg-shlibdeps from the libraries the game links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
