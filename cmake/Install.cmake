# The installed layout (GNU folders under CMAKE_INSTALL_PREFIX):
#   bin/corvantis, bin/corvantis-cli, bin/corvantis-inquiry
#   lib/corvantis/corvantis-http.so           the window's HTTP client
#                                             (libcurl), found from bin/
#   share/corvantis/virtual/*.vdrive          ready-made virtual drives, found
#                                             from bin/ as ../share/corvantis
#   share/corvantis/translations/*.qm         the label editor's languages
#   share/applications, share/metainfo, share/icons/hicolor   the desktop entry
#   share/man/man1                            corvantis(1), corvantis-cli(1)
#   share/bash-completion/completions/corvantis-cli
# and the .deb made from it by CPack (cpack -G DEB in the build folder).

set(corvantis_programs corvantis-cli corvantis-inquiry)
if(CORVANTIS_BUILD_GUI)
  list(PREPEND corvantis_programs corvantis)
endif()
install(TARGETS ${corvantis_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CORVANTIS_BUILD_GUI)
  # The window's HTTP client, loaded when it first asks an update server.
  install(TARGETS corvantis-http LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvantis)
endif()
foreach(program IN LISTS corvantis_programs)
  # No folder of the building machine inside an installed program.
  target_link_libraries(${program} PRIVATE corvantis_virtual_installed_data)
  if(TARGET corvantis_label_texts_installed_dir)
    target_link_libraries(${program} PRIVATE corvantis_label_texts_installed_dir)
  endif()
endforeach()

if(CORVANTIS_BUILD_GUI)
  # The programs find these from bin/ as ../share/corvantis/translations.
  get_property(label_qm_files GLOBAL PROPERTY CORVANTIS_LABEL_QM_FILES)
  install(FILES ${label_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvantis/translations)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/virtual/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvantis/virtual
  FILES_MATCHING PATTERN "*.vdrive")

if(NOT WIN32)
  set(app_id org.corvantis.Corvantis)
  set(linux_data ${PROJECT_SOURCE_DIR}/data/linux)
  set(generated ${PROJECT_BINARY_DIR}/install-data)

  # Manual pages, compressed as Debian installs them.
  set(man_pages)
  foreach(page corvantis-cli.1 corvantis.1)
    add_custom_command(OUTPUT ${generated}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/man/${page} > ${generated}/${page}.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
      COMMENT "Compressing the manual page ${page}")
    list(APPEND man_pages ${generated}/${page}.gz)
  endforeach()
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  install(FILES ${linux_data}/corvantis-cli.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME corvantis-cli)

  set(icon_pngs)
  if(CORVANTIS_BUILD_GUI)
    install(FILES ${linux_data}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${linux_data}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${linux_data}/${app_id}.svg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    # The usual fixed sizes of the icon, drawn from the SVG (librsvg2-bin).
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
    foreach(size 16 24 32 48 64 128 256)
      set(png ${generated}/icons/${size}x${size}/${app_id}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${linux_data}/${app_id}.svg
        DEPENDS ${linux_data}/${app_id}.svg
        COMMENT "Drawing the ${size}x${size} icon")
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
      list(APPEND icon_pngs ${png})
    endforeach()
  endif()
  add_custom_target(corvantis_install_data ALL DEPENDS ${man_pages} ${icon_pngs})
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvantis)
set(CPACK_PACKAGE_VENDOR "The Corvantis developers")
set(CPACK_PACKAGE_CONTACT "The Corvantis developers <feedback@corvantis.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "utility for CD, DVD and Blu-ray drives")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The Corvantis window updates the program and the drives' firmware,\n\
burns Glyphring labels onto DVD-R, DVD+R and CD-R discs and erases\n\
write-once discs (Nullsweep). corvantis-cli lists the drives, tells the\n\
medium they hold, opens trays and erases discs from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the programs' own libraries (dpkg-shlibdeps, dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
