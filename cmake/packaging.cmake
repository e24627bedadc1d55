# What the two Debian packages hold, and how CPack makes them (`./run package`).
#   drawmaster       the terminal, its platform and session libraries, desktop entry, icon
#   drawmaster-host  the host, its modules, the signed client bundle, the
#                    systemd unit, its system user and its default config
# Both keep their programs in /usr/lib/drawmaster, so each finds what it loads
# (../lib, ../modules, ../bundle) the way it does in the build tree, and the
# terminal's `play` finds the host beside it; /usr/games and /usr/bin hold links.
# The terminal's package also takes the "desktop" component (entry and icon).
include(GNUInstallDirs)

set(DM_PRIVATE_DIR lib/drawmaster)

# <prefix>/<folder>/<program> -> ../lib/drawmaster/bin/<program>
function(dm_install_link folder program component)
  install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder})
    file(CREATE_LINK ../${DM_PRIVATE_DIR}/bin/${program} \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${program} SYMBOLIC)"
    COMPONENT ${component})
endfunction()

set_target_properties(drawmaster PROPERTIES INSTALL_RPATH "\$ORIGIN/../lib")
install(TARGETS drawmaster RUNTIME DESTINATION ${DM_PRIVATE_DIR}/bin COMPONENT terminal)
install(TARGETS drawmaster_link LIBRARY DESTINATION ${DM_PRIVATE_DIR}/lib COMPONENT terminal)
install(TARGETS dmplatform LIBRARY DESTINATION ${DM_PRIVATE_DIR}/lib COMPONENT terminal NAMELINK_SKIP)
dm_install_link(games drawmaster terminal)

# The signed bundle is the built dealdesk.dll itself: its search path must
# hold outside the build tree too (it finds libdmplatform.so.1 already loaded).
set_target_properties(dealdesk PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
install(TARGETS drawmaster-host RUNTIME DESTINATION ${DM_PRIVATE_DIR}/bin COMPONENT host)
install(TARGETS pitboss topboard LIBRARY DESTINATION ${DM_PRIVATE_DIR}/modules COMPONENT host)
install(DIRECTORY ${DM_BUNDLE_DIR}/ DESTINATION ${DM_PRIVATE_DIR}/bundle COMPONENT host)
dm_install_link(bin drawmaster-host host)
install(FILES packaging/drawmaster-host.service packaging/drawmaster-host.socket DESTINATION /lib/systemd/system
  COMPONENT host)
install(FILES packaging/drawmaster-host.sysusers DESTINATION lib/sysusers.d RENAME drawmaster-host.conf
  COMPONENT host)
install(FILES packaging/host.conf DESTINATION /etc/drawmaster-host COMPONENT host)
# The bundle is signed byte for byte and only handed to terminals, so it stays as built.
install(FILES packaging/host/lintian-overrides DESTINATION share/lintian/overrides RENAME drawmaster-host
  COMPONENT host)

# A manual page from its generator program, compressed as Debian ships them.
function(dm_install_man_page generator page section component)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.${section}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "$<TARGET_FILE:${generator}> | gzip -9n > ${out}"
    DEPENDS ${generator}
    VERBATIM)
  add_custom_target(dm_man_${page} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION share/man/man${section} COMPONENT ${component})
endfunction()

dm_install_man_page(dm_terminal_man_page drawmaster 1 terminal)
dm_install_man_page(dm_host_man_page drawmaster-host 8 host)

# Debian wants its own copyright and changelog in every package's doc folder.
foreach(component terminal host)
  set(package drawmaster)
  if(component STREQUAL host)
    set(package drawmaster-host)
  endif()
  set(changelog ${CMAKE_BINARY_DIR}/packaging/${package}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/${package}
    COMMAND sh -c "sed -e 's/@PACKAGE@/${package}/' -e 's/@VERSION@/${PROJECT_VERSION}/' ${CMAKE_SOURCE_DIR}/packaging/changelog | gzip -9n > ${changelog}"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(dm_changelog_${component} ALL DEPENDS ${changelog})
  install(FILES ${changelog} packaging/copyright DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL terminal desktop host)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Drawmaster maintainers <maintainers@drawmaster.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dealdesk.dll in the host's bundle links the terminal's platform library, found here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME drawmaster)
set(CPACK_DEBIAN_TERMINAL_DESCRIPTION "five-card draw video poker: the terminal
Connects to a Drawmaster host, receives the game from it and plays in a
 window; 'drawmaster play' plays on a private host of its own.")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_RECOMMENDS drawmaster-host)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS "fonts-liberation2 | fonts-dejavu-core")
set(CPACK_DEBIAN_HOST_PACKAGE_NAME drawmaster-host)
set(CPACK_DEBIAN_HOST_DESCRIPTION "five-card draw video poker: the host for callers
Offers the game to callers of the Drawmaster terminal over TCP (TLS off
 loopback), keeps their accounts and the top-ten table, and runs as a
 systemd service with status, metrics and a results journal.")
set(CPACK_DEBIAN_HOST_PACKAGE_SECTION net)
set(CPACK_DEBIAN_HOST_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_HOST_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/host/conffiles
  ${CMAKE_SOURCE_DIR}/packaging/host/postinst
  ${CMAKE_SOURCE_DIR}/packaging/host/postrm)
set(CPACK_DEBIAN_HOST_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
cpack_add_component_group(terminal)
cpack_add_component_group(host)
cpack_add_component(terminal GROUP terminal)
cpack_add_component(desktop GROUP terminal)
cpack_add_component(host GROUP host)
