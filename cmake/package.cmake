# What is installed and the packages `make package` builds from it: on Linux
# the Debian packages tessaron (component console) and tessaron-devserver
# (component devserver), on macOS a disk image of the .app. Tests, the
# automation shell and the benchmarks have no install rule, so no package
# carries them.
include(GNUInstallDirs)

set(TESSARON_PACKAGE_MAINTAINER "Quillmere Studio <tessaron@quillmere.studio>" CACHE STRING
  "Maintainer field of the packages: name <address>")
set(TESSARON_APP_ID "studio.quillmere.tessaron")
set(packaging_dir "${CMAKE_SOURCE_DIR}/packaging")
set(package_out "${CMAKE_BINARY_DIR}/package-files")

set(CPACK_PACKAGE_NAME tessaron)
set(CPACK_PACKAGE_VENDOR "Quillmere Studio")
set(CPACK_PACKAGE_CONTACT "${TESSARON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)

if(APPLE)
  # The bundle (Info.plist.in, icon.icns) dragged into the Applications link.
  install(TARGETS tessaron BUNDLE DESTINATION . COMPONENT console)
  set(CPACK_GENERATOR DragNDrop)
  set(CPACK_DMG_VOLUME_NAME TESSARON)
  set(CPACK_PACKAGE_ICON "${CMAKE_SOURCE_DIR}/shell/icons/icon.icns")
  set(CPACK_DMG_FORMAT UDZO)
  set(CPACK_PACKAGE_FILE_NAME "TESSARON-${PROJECT_VERSION}-arm64")
  include(CPack)
  return()
endif()

# The release's date for the changelog and the metainfo; SOURCE_DATE_EPOCH,
# when set, makes it reproducible.
string(TIMESTAMP TESSARON_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP TESSARON_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TESSARON_RELEASE_YEAR "%Y" UTC)

# Writes OUT: SOURCE compressed as Debian wants it (best, without name or time).
function(tessaron_compress source out)
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${out}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# tessaron_package_docs(COMPONENT PACKAGE): the copyright file and the
# changelog under share/doc/PACKAGE, and the manual page of the program of
# the package's name.
function(tessaron_package_docs component package)
  set(TESSARON_PACKAGE "${package}")
  set(out "${package_out}/doc/${package}")
  configure_file("${packaging_dir}/linux/copyright.in" "${out}/copyright" @ONLY)
  configure_file("${packaging_dir}/linux/changelog.in" "${out}/changelog" @ONLY)
  tessaron_compress("${out}/changelog" "${out}/changelog.gz")
  install(FILES "${out}/copyright" "${out}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})
  set(manual "${packaging_dir}/linux/${package}.1")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manual}")
  tessaron_compress("${manual}" "${out}/${package}.1.gz")
  install(FILES "${out}/${package}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${component})
endfunction()

# The console: the released shell, its menu entry, icons and metainfo.
install(TARGETS tessaron RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT console)
install(FILES "${packaging_dir}/linux/${TESSARON_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT console)
foreach(size 32x32 128x128)
  install(FILES "${CMAKE_SOURCE_DIR}/ui/core/images/${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps" RENAME "${TESSARON_APP_ID}.png"
    COMPONENT console)
endforeach()
configure_file("${packaging_dir}/linux/${TESSARON_APP_ID}.metainfo.xml.in"
  "${package_out}/${TESSARON_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${package_out}/${TESSARON_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT console)
tessaron_package_docs(console tessaron)

# The devserver and its simulator side by side in a folder of their own,
# where it looks for the simulator (beside its real program), and a link on
# the PATH.
set(devserver_dir "${CMAKE_INSTALL_LIBEXECDIR}/tessaron-devserver")
install(TARGETS tessaron-devserver tessaron-minecraft-sim RUNTIME DESTINATION "${devserver_dir}" COMPONENT devserver)
file(MAKE_DIRECTORY "${package_out}/bin")
file(CREATE_LINK "../${devserver_dir}/tessaron-devserver" "${package_out}/bin/tessaron-devserver" SYMBOLIC)
install(FILES "${package_out}/bin/tessaron-devserver" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT devserver)
install(FILES "${CMAKE_SOURCE_DIR}/devserver/README.md" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tessaron-devserver"
  COMPONENT devserver)
install(FILES "${packaging_dir}/linux/devserver-README.Debian" RENAME README.Debian
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tessaron-devserver" COMPONENT devserver)
tessaron_package_docs(devserver tessaron-devserver)

set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL console devserver)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME tessaron)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SECTION net)
set(CPACK_DEBIAN_CONSOLE_DESCRIPTION "staff console of the VELMORA Minecraft network
The desktop console that the staff of the VELMORA network work in: a live
dashboard, the player directory with punishments and notes, the game servers
with their consoles and files, releases, news, staff chat, task boards,
tickets, reports, recruitment and the staff accounts. One window with the
console page built in, talking to the backend chosen when it was built.")

set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME tessaron-devserver)
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEVSERVER_DESCRIPTION "local backend for the TESSARON console
A real server on an SQLite database with demo data that speaks the console's
whole backend contract: REST under /api/v1 and the WebSocket at /ws. Its game
servers are child processes running the Minecraft simulator it comes with.")

include(CPack)
