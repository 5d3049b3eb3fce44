# tools/windows/mingw-w64.cmake: the CMake toolchain file for 64-bit Windows, built on Debian with
# mingw-w64's gcc and g++ (posix threads, for std::thread) and run there under wine, so that the
# build can run the tools it builds (entrybox-assetc, entrybox-iconcrop, entrybox-play).
#
#   cmake -S . -B build-windows --toolchain tools/windows/mingw-w64.cmake \
#     -DENTRYBOX_WINDOWS_DEPS=build-windows/deps
#
# ENTRYBOX_WINDOWS_DEPS is the prefix of the libraries built for Windows (tools/windows/deps.sh);
# ENTRYBOX_WINEPREFIX the wine prefix the build's programs run in (default BUILD/wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ENTRYBOX_MINGW x86_64-w64-mingw32)
# The -posix compilers by name, whatever the alternatives point x86_64-w64-mingw32-g++ to.
set(CMAKE_C_COMPILER ${ENTRYBOX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ENTRYBOX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ENTRYBOX_MINGW}-windres)

# Headers and libraries come from mingw-w64's own tree (zlib among them) and the libraries'
# prefix, never from the host's /usr; programs the build runs on the host from the host.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ENTRYBOX_WINDOWS_DEPS ENTRYBOX_WINEPREFIX)
if(ENTRYBOX_WINDOWS_DEPS)
  get_filename_component(ENTRYBOX_WINDOWS_DEPS "${ENTRYBOX_WINDOWS_DEPS}" ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ENTRYBOX_MINGW} ${ENTRYBOX_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the .pc files of those two trees alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${ENTRYBOX_MINGW}/lib/pkgconfig)
if(ENTRYBOX_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ENTRYBOX_WINDOWS_DEPS}/lib/pkgconfig:$ENV{PKG_CONFIG_LIBDIR}")
endif()
set(ENV{PKG_CONFIG_PATH} "")

# Every program links its C and C++ runtime and winpthread statically: it runs from a plain
# folder (an unpacked zip, the build folder under wine) with no mingw-w64 DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
# And zlib's static library, not the import library of zlib1.dll beside it.
set(ZLIB_USE_STATIC_LIBS ON)

# The build's own programs run under wine (tools/windows/wine.sh) in a prefix of the build's.
if(NOT ENTRYBOX_WINEPREFIX)
  set(ENTRYBOX_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh ${ENTRYBOX_WINEPREFIX})
