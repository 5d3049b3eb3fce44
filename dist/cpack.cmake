# dist/cpack.cmake: what cpack settles when it runs, not when the build is configured (its
# CPACK_PROJECT_CONFIG_FILE, read once for each generator): the Debian package's maintainer,
# from ENTRYBOX_MAINTAINER or the environment cpack runs in, as Debian's own tools take it.
if(CPACK_GENERATOR STREQUAL "DEB")
  include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
  entrybox_maintainer(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_ENTRYBOX_MAINTAINER}")
endif()
