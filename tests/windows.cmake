# tests/windows.cmake: what the Windows build runs under wine through CTest (the toolchain's
# emulator) beside the suites marked WINDOWS in tests/CMakeLists.txt: the programs themselves,
# the window and the zip. One wineserver lasts the whole run (tests/windows/wineserver.sh):
# started before any wine test, ended after them all.
set(wineserver sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wineserver.sh)
add_test(NAME WineServer.Start COMMAND ${wineserver} start ${ENTRYBOX_WINEPREFIX})
add_test(NAME WineServer.Stop COMMAND ${wineserver} stop ${ENTRYBOX_WINEPREFIX})
set_tests_properties(WineServer.Start PROPERTIES FIXTURES_SETUP wineserver)
set_tests_properties(WineServer.Stop PROPERTIES FIXTURES_CLEANUP wineserver)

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
