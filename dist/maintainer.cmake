# dist/maintainer.cmake: who the Debian package names as its maintainer, chosen when cpack
# makes it: ENTRYBOX_MAINTAINER when given, else the packager's DEBFULLNAME and DEBEMAIL as
# Debian's own tools (dch, dh_make) read them, else the project's default.
#
# Included by dist/cpack.cmake; `cmake -DENTRYBOX_MAINTAINER=... -P dist/maintainer.cmake`
# prints the choice for the current environment ("Maintainer: NAME <EMAIL>").

# The project's own name and an address in the reserved .invalid domain: there is no list to
# write to, and an address that looks deliverable would send a packager's mail to a stranger.
set(ENTRYBOX_DEFAULT_MAINTAINER "entrybox developers <entrybox@entrybox.invalid>")

# entrybox_maintainer(OUT GIVEN): the maintainer, "NAME <EMAIL>", in OUT. GIVEN is
# ENTRYBOX_MAINTAINER's value. From the environment: DEBEMAIL is an address or
# "NAME <EMAIL>"; DEBFULLNAME, when set, names the maintainer, else the name inside DEBEMAIL
# does, else the project's default name goes with DEBEMAIL's address.
function(entrybox_maintainer out given)
  if(NOT given STREQUAL "")
    set(${out} "${given}" PARENT_SCOPE)
    return()
  endif()
  set(email "$ENV{DEBEMAIL}")
  string(STRIP "${email}" email)
  if(email STREQUAL "")
    set(${out} "${ENTRYBOX_DEFAULT_MAINTAINER}" PARENT_SCOPE)
    return()
  endif()
  set(name "")
  if(email MATCHES "^(.*[^ ])? *<([^>]*)>$")
    set(name "${CMAKE_MATCH_1}")
    set(email "${CMAKE_MATCH_2}")
  endif()
  set(fullname "$ENV{DEBFULLNAME}")
  string(STRIP "${fullname}" fullname)
  if(NOT fullname STREQUAL "")
    set(name "${fullname}")
  elseif(name STREQUAL "")
    string(REGEX REPLACE " *<.*$" "" name "${ENTRYBOX_DEFAULT_MAINTAINER}")
  endif()
  set(${out} "${name} <${email}>" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED ENTRYBOX_MAINTAINER)
    set(ENTRYBOX_MAINTAINER "")
  endif()
  entrybox_maintainer(maintainer "${ENTRYBOX_MAINTAINER}")
  message("Maintainer: ${maintainer}")
endif()
