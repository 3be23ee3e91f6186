# deepfall-server as a service installs it: the program, its manual page, its settings under
# /etc/deepfall-server/ and a systemd unit, packed as the Debian package deepfall-server.
install(TARGETS deepfall-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
set(SERVER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/server)
# The package installs under /usr; its settings and unit go where the system looks for them.
install(FILES ${SERVER_DIR}/deepfall-server.conf DESTINATION /etc/deepfall-server COMPONENT server)
install(FILES ${SERVER_DIR}/deepfall-server.service DESTINATION /lib/systemd/system COMPONENT server)

configure_file(${SERVER_DIR}/deepfall-server.8.in ${CMAKE_CURRENT_BINARY_DIR}/deepfall-server.8 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/deepfall-server.8.gz
  COMMAND sh -c "gzip -9 -n -c deepfall-server.8 > deepfall-server.8.gz"
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/deepfall-server.8
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  VERBATIM)
add_custom_target(deepfall_server_manual ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/deepfall-server.8.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/deepfall-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT server)

string(CONCAT SERVER_DESCRIPTION
       "global board server of the game Deepfall\n"
       "deepfall-server keeps a leaderboard that every player of Deepfall shares. It\n"
       "plays each submitted run's replay again with the game's own code and ranks it\n"
       "only when it comes to the score it claims. It keeps the board in SQLite, or in\n"
       "a PostgreSQL database that several servers share, and runs as a sandboxed\n"
       "systemd service with a user of its own.")
deepfall_package(server deepfall-server games "${SERVER_DESCRIPTION}")
# The settings file is the operator's: an upgrade keeps their changes.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/server-control/conffiles "/etc/deepfall-server/deepfall-server.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/server-control/conffiles)

if(BUILD_TESTING)
  add_test(NAME ServerPackageInstallsAndRuns
           COMMAND sh ${SERVER_DIR}/check-server-package.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/server-package-check ${DEEPFALL_VERSION})
  set_tests_properties(ServerPackageInstallsAndRuns PROPERTIES TIMEOUT 240 LABELS package)
endif()
