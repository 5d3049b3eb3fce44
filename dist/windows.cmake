# dist/windows.cmake: what makes entrybox a Windows program to unpack and start, in the Windows
# build: a zip (cpack -G ZIP, entrybox-VERSION-win64.zip) of one folder holding both programs
# with the two data files beside them, where they find them from their own folder, the README,
# the licence, and the licence texts of what the programs carry inside (statically linked, so
# no DLL beside them): SDL2, libspng, giflib, zlib, and mingw-w64's and GCC's runtime.
install(TARGETS entrybox entrybox-play RUNTIME DESTINATION .)
install(FILES ${ENTRYBOX_RUNTIME_DIR}/EGAVGA.BGI ${ENTRYBOX_RUNTIME_DIR}/LITT.CHR DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
set(ENTRYBOX_WINDOWS_LICENSES "" CACHE PATH
    "The folder of the Windows libraries' licence texts, a folder a library (tools/windows/deps.sh)")
if(NOT ENTRYBOX_WINDOWS_LICENSES AND ENTRYBOX_WINDOWS_DEPS)
  set(ENTRYBOX_WINDOWS_LICENSES ${ENTRYBOX_WINDOWS_DEPS}/share/licenses)
endif()
foreach(library SDL2 libspng giflib zlib)
  if(NOT IS_DIRECTORY ${ENTRYBOX_WINDOWS_LICENSES}/${library})
    message(FATAL_ERROR "No licence texts of ${library} in '${ENTRYBOX_WINDOWS_LICENSES}' "
      "(ENTRYBOX_WINDOWS_DEPS, the prefix tools/windows/deps.sh builds)")
  endif()
  install(DIRECTORY ${ENTRYBOX_WINDOWS_LICENSES}/${library} DESTINATION licenses)
endforeach()
# The runtime the compiler links into every program: mingw-w64's (winpthreads among it) and
# GCC's, as Debian's packages of them state their terms.
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION licenses/mingw-w64)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION licenses/gcc)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME entrybox)
set(CPACK_PACKAGE_VENDOR "the entrybox developers")
set(CPACK_PACKAGE_FILE_NAME entrybox-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
