# `cmake --install`: the program with its modules in a directory of their own (the program
# loads its modules from beside itself), a link to it in bin, and the desktop entry, the icon
# and the AppStream metainfo, all named after the desktop id.
include(GNUInstallDirs)

set(brinkel_program_dir "${CMAKE_INSTALL_LIBDIR}/brinkel")
# The entry starts the program where it is installed, which only the install step knows
# (`--prefix`); this stays a placeholder until then.
set(BRINKEL_INSTALLED_PROGRAM "@BRINKEL_INSTALLED_PROGRAM@")

install(TARGETS brinkel RUNTIME DESTINATION "${brinkel_program_dir}")
install(TARGETS brinkel_services LIBRARY DESTINATION "${brinkel_program_dir}")
if(TARGET brinkel_gtk_shell)
  install(TARGETS brinkel_gtk_shell LIBRARY DESTINATION "${brinkel_program_dir}")
endif()
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${brinkel_program_dir}/brinkel\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brinkel\" SYMBOLIC)
")

configure_file("${PROJECT_SOURCE_DIR}/data/desktop-entry.desktop.in"
  "${PROJECT_BINARY_DIR}/data/${BRINKEL_DESKTOP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/data/metainfo.xml.in"
  "${PROJECT_BINARY_DIR}/data/${BRINKEL_DESKTOP_ID}.metainfo.xml" @ONLY)
install(CODE "
  set(BRINKEL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brinkel\")
  configure_file(\"${PROJECT_BINARY_DIR}/data/${BRINKEL_DESKTOP_ID}.desktop\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${BRINKEL_DESKTOP_ID}.desktop\" @ONLY)
")
install(FILES "${PROJECT_BINARY_DIR}/data/${BRINKEL_DESKTOP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The page's logo is the program's icon.
install(FILES "${PROJECT_SOURCE_DIR}/web/public/logo.png"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps" RENAME "${BRINKEL_DESKTOP_ID}.png")
