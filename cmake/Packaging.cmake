# Installing the game the way a Linux desktop expects, and packing it as a
# Debian package: the binary, its sounds, a launcher entry and its icons.
include(GNUInstallDirs)

set(ZELMUR_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

install(TARGETS zelmur RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The game reads its sounds from the folder it starts in: they get their own
# folder, which the launcher entry names as the working directory.
set(ZELMUR_SOUND_SUBDIR ${CMAKE_INSTALL_DATADIR}/zelmur)
if(NOT ZELMUR_SOUNDS)
  message(FATAL_ERROR "ZELMUR_SOUNDS must list the sound files before packaging is set up")
endif()
foreach(sound IN LISTS ZELMUR_SOUNDS)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/assets/${sound} DESTINATION ${ZELMUR_SOUND_SUBDIR})
endforeach()

# The launcher entry. Path= must name the sound folder under the prefix the
# files really go to, and that prefix is only known when installing
# (cmake --install --prefix, or /usr inside the Debian package), so the entry
# is configured then, from the prefix of that run.
install(CODE "
  set(ZELMUR_SOUND_DIR \"${ZELMUR_SOUND_SUBDIR}\")
  set(zelmur_entry_dir \"${CMAKE_INSTALL_DATADIR}/applications\")
  foreach(dir ZELMUR_SOUND_DIR zelmur_entry_dir)
    if(NOT IS_ABSOLUTE \"\${\${dir}}\")
      set(\${dir} \"\${CMAKE_INSTALL_PREFIX}/\${\${dir}}\")
    endif()
  endforeach()
  # The scratch copy is named after its destination, so installs to different
  # prefixes at the same time never share one.
  string(MD5 zelmur_key \"\$ENV{DESTDIR}\${ZELMUR_SOUND_DIR}\")
  set(zelmur_entry \"${CMAKE_CURRENT_BINARY_DIR}/packaging/zelmur-\${zelmur_key}.desktop\")
  configure_file(\"${ZELMUR_PACKAGING_DIR}/zelmur.desktop.in\" \"\${zelmur_entry}\" @ONLY)
  file(INSTALL DESTINATION \"\${zelmur_entry_dir}\"
       TYPE FILE RENAME zelmur.desktop FILES \"\${zelmur_entry}\")
  file(REMOVE \"\${zelmur_entry}\")
")

foreach(size 48 64 128 256)
  install(FILES ${ZELMUR_PACKAGING_DIR}/icons/${size}x${size}/zelmur.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZELMUR_PACKAGING_DIR}/zelmur.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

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
