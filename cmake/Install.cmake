# What ships. On the console: the game program, the engine and the display
# port library side by side with the data set, an empty music folder and the
# launcher, in one folder the console starts the game from (programs find
# each other through $ORIGIN and the launcher's library path; the game finds
# ./Data and ./Music through the working directory).
#
# On a PC, the freedesktop layout under the prefix: bin/ the game and its
# tools, lib/ the libraries and the host's GL ES driver (found through
# $ORIGIN/../lib), share/sonavex/ the data set, share/applications/ the
# desktop entry and share/icons/hicolor/<N>x<N>/apps/ the icon.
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
if(VELMORA_PLATFORM STREQUAL "Host")
  set(tools)
  # The tools and the song synthesiser's library under sonavex-songsynth.
  foreach(tool sonavex-analyze sonavex-hiscores sonavex-songsynth songsynth velmora-viewer vsdconvert)
    if(TARGET ${tool})
      list(APPEND tools ${tool})
    endif()
  endforeach()
  install(TARGETS ${shipped} ${tools} RUNTIME DESTINATION bin LIBRARY DESTINATION lib)
  install(FILES ${CMAKE_SOURCE_DIR}/game/sonavex.desktop DESTINATION share/applications)
  if(TARGET gamedata)
    install(DIRECTORY ${VELMORA_RUN_DIR}/Data/ DESTINATION share/sonavex)
    foreach(size 16 24 32 48 64 128 256)
      # OPTIONAL: a cross build copies the data set only, without the icons.
      install(FILES ${VELMORA_RUN_DIR}/Icons/sonavex-${size}.png OPTIONAL
              DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME sonavex.png)
    endforeach()
  else()
    message(STATUS "install: this build has no data set")
  endif()
else()
  install(TARGETS ${shipped} RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/game/sonavex.gpe DESTINATION .)
  install(DIRECTORY DESTINATION Music)
  if(TARGET gamedata)
    install(DIRECTORY ${VELMORA_RUN_DIR}/Data DESTINATION .)
  else()
    message(STATUS "install: this build has no data set (a cross build takes it from VELMORA_DATA_FROM)")
  endif()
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
