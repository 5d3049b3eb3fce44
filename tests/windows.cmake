# tests/windows.cmake: the suites of the Windows build, run under wine through CTest (the
# toolchain's emulator): those that the system's differences touch, and the program's own,
# which must draw and answer the same on every system. The rest (the window's X11 tests, the
# install and the Debian package, the page) are POSIX's alone.
# One wineserver lasts the whole run (tests/windows/wineserver.sh): started before any suite,
# ended after them all.
set(wineserver sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wineserver.sh)
add_test(NAME WineServer.Start COMMAND ${wineserver} start ${ENTRYBOX_WINEPREFIX})
add_test(NAME WineServer.Stop COMMAND ${wineserver} stop ${ENTRYBOX_WINEPREFIX})
set_tests_properties(WineServer.Start PROPERTIES FIXTURES_SETUP wineserver)
set_tests_properties(WineServer.Stop PROPERTIES FIXTURES_CLEANUP wineserver)

entrybox_test(pstring_test LIBS entrybox_platform)
entrybox_test(raster_test LIBS entrybox_platform)
entrybox_test(planes_test LIBS entrybox_platform)
entrybox_test(glyphs_test LIBS entrybox_platform)
entrybox_test(graph_test PLAYKIT)
entrybox_test(bios_test PLAYKIT LIBS entrybox_demo)
entrybox_test(dos_test PLAYKIT)
entrybox_test(widgets_test PLAYKIT LIBS entrybox_demo)
entrybox_test(dialog_test PLAYKIT LIBS entrybox_demo)
entrybox_test(entrymodel_test PLAYKIT LIBS entrybox_demo)
entrybox_test(demo_test PLAYKIT LIBS entrybox_demo)
entrybox_test(keyboard_test PLAYKIT)
entrybox_test(sound_test LIBS entrybox_kit_sound)
entrybox_test(time_test LIBS entrybox_kit_time)
entrybox_test(screen_test PLAYKIT LIBS entrybox_demo
  POSIX_ONLY Png.ADeviceIsWrittenInPlaceAndItsErrorsReported)
entrybox_test(output_test LIBS entrybox_kit_output)
entrybox_test(script_test PLAYKIT LIBS entrybox_demo)
entrybox_test(system_test LIBS entrybox_kit_system)
entrybox_test(movie_test PLAYKIT LIBS entrybox_demo entrybox_movie)
add_dependencies(movie_test entrybox-play)
entrybox_test(options_test LIBS entrybox_kit_options)
target_compile_definitions(options_test PRIVATE ENTRYBOX_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(options_test entrybox entrybox-play)
entrybox_test(datafolder_test)
add_dependencies(datafolder_test entrybox-play)

# The programs themselves under wine. The Windows runner against the native one
# (ENTRYBOX_NATIVE_BUILD, the native build folder, which tools/dev windows names): the same
# outputs, byte for byte, for the demo's script, the fuzz corpus's sessions, the benchmark's
# and the icon's; again in the same folder; and from standard input in another one
# (tests/windows/samerun.sh).
set(ENTRYBOX_NATIVE_BUILD "" CACHE PATH "The native build folder, for the Windows tests beside it")
set(wine ${PROJECT_SOURCE_DIR}/tools/windows/wine.sh ${ENTRYBOX_WINEPREFIX})
if(ENTRYBOX_NATIVE_BUILD)
  foreach(script demo/hello.play fuzz/corpus/play/full-and-back.play
      fuzz/corpus/play/break.play bench/session.play dist/icon.play)
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME SameRun.${name}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/samerun.sh
              ${ENTRYBOX_NATIVE_BUILD}/entrybox-play ${wine} $<TARGET_FILE:entrybox-play>
              ${PROJECT_SOURCE_DIR}/${script})
    set_tests_properties(SameRun.${name} PROPERTIES FIXTURES_REQUIRED wineserver)
  endforeach()
  # The window under wine on a private Xvfb, typed at by xdotool, its recording replayed by the
  # native runner (tests/windows/window.sh). In a wine prefix of its own: a prefix's wineserver
  # keeps the display of the program that started it, and the runners started first have none.
  add_test(NAME WineWindow.TypedShotReplayedAndRecordedAgain
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window.sh
            ${ENTRYBOX_NATIVE_BUILD}/entrybox-play ${PROJECT_SOURCE_DIR}/tools/windows/wine.sh
            ${ENTRYBOX_WINEPREFIX}-window $<TARGET_FILE:entrybox>)
  set_tests_properties(WineWindow.TypedShotReplayedAndRecordedAgain PROPERTIES TIMEOUT 300)
  # The zip, made by the real cpack, unpacked and its runner played (tests/windows/zip.sh).
  add_test(NAME WindowsZip.HoldsWhatItMustAndPlaysTheDemo
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip.sh ${CMAKE_CPACK_COMMAND}
            ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${ENTRYBOX_NATIVE_BUILD}/entrybox-play ${wine}
            ${PROJECT_SOURCE_DIR}/demo/hello.play)
  set_tests_properties(WindowsZip.HoldsWhatItMustAndPlaysTheDemo PROPERTIES
    FIXTURES_REQUIRED wineserver)
else()
  message(STATUS "No ENTRYBOX_NATIVE_BUILD: the Windows runner is not compared with the native one")
endif()
