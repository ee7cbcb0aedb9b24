# What ships: the game program, the engine and the display port library side
# by side with the data set, an empty music folder and the launcher, in one
# folder the console starts the game from (programs find each other through
# $ORIGIN and the launcher's library path; the game finds ./Data and ./Music
# through the working directory).
#
#   cmake --install BUILD --prefix FOLDER     that folder
#   cmake --build BUILD --target bundle       BUILD/bundle/sonavex/ and its tarball
set(shipped velmora displayport)
if(TARGET opengles_lite)
  # A PC install runs with the host's stand-in for the console's GL ES driver.
  list(APPEND shipped opengles_lite)
endif()
if(TARGET sonavex)
  list(PREPEND shipped sonavex)
else()
  message(STATUS "install: no sonavex program in this tree yet; shipping the libraries")
endif()
install(TARGETS ${shipped} RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/game/sonavex.gpe DESTINATION .)
install(DIRECTORY DESTINATION Music)
if(TARGET gamedata)
  install(DIRECTORY ${VELMORA_RUN_DIR}/Data DESTINATION .)
else()
  message(STATUS "install: this build has no data set (a cross build takes it from VELMORA_DATA_FROM)")
endif()

string(TOLOWER "sonavex-${VELMORA_PLATFORM}-${CMAKE_SYSTEM_PROCESSOR}" bundle_name)
set(bundle_dir ${CMAKE_BINARY_DIR}/bundle)
add_custom_target(bundle
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bundle_dir}/sonavex ${bundle_dir}/${bundle_name}.tar.gz
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${bundle_dir}/sonavex --strip
  COMMAND ${CMAKE_COMMAND} -E chdir ${bundle_dir} ${CMAKE_COMMAND} -E tar czf ${bundle_name}.tar.gz sonavex
  COMMENT "Bundling ${bundle_dir}/sonavex and ${bundle_name}.tar.gz"
  VERBATIM)
add_dependencies(bundle ${shipped})
if(TARGET gamedata)
  add_dependencies(bundle gamedata)
endif()
