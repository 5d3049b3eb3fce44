# dist/builddeps.cmake: what the native build takes from the system, each with the Debian
# package that brings it (the package's Build-Depends), looked for before any folder looks for
# its own: a build that lacks some names them all at once, with the apt-get line that installs
# them, rather than in one CMake error after another. Included by the top CMakeLists.txt once
# the switches are known; the folders' own find_package calls then find what is here.
function(entrybox_check_builddeps)
  set(missing "")
  set(lines "")
  # entrybox_builddep(DEBIAN_PACKAGE WHAT FOUND): notes DEBIAN_PACKAGE, for WHAT, unless the
  # variable FOUND is true.
  macro(entrybox_builddep debian what found)
    if(NOT ${found})
      list(APPEND missing ${debian})
      string(APPEND lines "\n  ${debian}: ${what}")
    endif()
  endmacro()

  find_package(PkgConfig QUIET)
  entrybox_builddep(pkg-config "pkg-config, which finds libspng" PkgConfig_FOUND)
  if(PkgConfig_FOUND)
    pkg_check_modules(ENTRYBOX_BUILDDEPS_SPNG QUIET spng)
    entrybox_builddep(libspng-dev "libspng, for the PNG files" ENTRYBOX_BUILDDEPS_SPNG_FOUND)
  else()
    find_path(ENTRYBOX_BUILDDEPS_SPNG_H spng.h)
    entrybox_builddep(libspng-dev "libspng, for the PNG files" ENTRYBOX_BUILDDEPS_SPNG_H)
  endif()
  find_package(GIF QUIET)
  entrybox_builddep(libgif-dev "giflib, for entrybox-play's movies" GIF_FOUND)
  find_package(SDL2 QUIET)
  entrybox_builddep(libsdl2-dev "SDL2, for the window" SDL2_FOUND)
  # Xlib where SDL's windows are X11 ones, as hosts/sdl/ links it (not on Windows or macOS).
  if(UNIX AND NOT APPLE)
    find_package(X11 QUIET)
    entrybox_builddep(libx11-dev "Xlib, for the window's X error handler" X11_FOUND)
  endif()
  if(BUILD_TESTING AND ENTRYBOX_TESTS)
    find_package(GTest QUIET)
    entrybox_builddep(libgtest-dev "GoogleTest, for the tests (not needed with -DBUILD_TESTING=OFF)" GTest_FOUND)
  endif()
  if(BUILD_TESTING AND ENTRYBOX_BENCH)
    find_package(benchmark QUIET)
    entrybox_builddep(libbenchmark-dev "Google Benchmark, for the benchmarks (not with -DENTRYBOX_BENCH=OFF)"
         benchmark_FOUND)
  endif()
  # The page and its tests (hosts/web/, tests/web/ look for the same programs).
  if(ENTRYBOX_WEB)
    find_program(ENTRYBOX_EMCC emcc)
    entrybox_builddep(emscripten "emcc, the page's compiler" ENTRYBOX_EMCC)
    find_program(ENTRYBOX_NODE node)
    entrybox_builddep(nodejs "node, which runs the page's tests" ENTRYBOX_NODE)
    find_program(ENTRYBOX_CHROMIUM chromium)
    entrybox_builddep(chromium "Chromium, the page's tests' browser" ENTRYBOX_CHROMIUM)
  endif()

  if(missing)
    list(JOIN missing " " packages)
    message(FATAL_ERROR "entrybox needs Debian packages that are not installed:${lines}\n"
      "Install them with:\n  sudo apt-get install ${packages}\n"
      "(tools/dev installs what it needs by itself; the README lists the packages.)")
  endif()
endfunction()

entrybox_check_builddeps()
