# dist/debian-tree.cmake: turns the staged install into a Debian binary package's tree, as
# debhelper would, once cpack has installed it and before it packs it (CPACK_PRE_BUILD_SCRIPTS;
# other generators keep the install as it is): the licence as the machine-readable
# usr/share/doc/entrybox/copyright, dist/changelog as changelog.gz, the manual pages gzipped,
# and the programs without the sections dh_strip removes. Uses gzip (Essential in Debian).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "debian-tree: no staged install at ${doc}")
endif()
find_program(GZIP gzip REQUIRED)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Compresses File in place as Debian wants it (maximum compression, no name or time stamp).
function(debian_gzip file)
  execute_process(COMMAND "${GZIP}" -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "debian-tree: gzip ${file} failed")
  endif()
  file(CHMOD "${file}.gz" PERMISSIONS ${file_mode})
endfunction()

# The copyright file in Debian's machine-readable form, from LICENSE: its "Copyright (c) ..."
# line becomes the Copyright field, the text below it the Expat (MIT) licence. The whole
# package is ours: every file is covered by it.
file(STRINGS "${CPACK_ENTRYBOX_LICENSE}" lines)
set(holder "")
set(text "")
set(seen_holder FALSE)
foreach(line IN LISTS lines)
  if(NOT seen_holder)
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holder "${CMAKE_MATCH_1}")
      set(seen_holder TRUE)
    endif()
  elseif(line STREQUAL "")
    string(APPEND text "\n .")
  else()
    string(APPEND text "\n ${line}")
  endif()
endforeach()
string(REGEX REPLACE "^\n \\." "" text "${text}")
if(holder STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "debian-tree: ${CPACK_ENTRYBOX_LICENSE} has no \"Copyright (c)\" line")
endif()
set(header "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND header "Upstream-Name: ${CPACK_PACKAGE_NAME}\n")
if(CPACK_PACKAGE_HOMEPAGE_URL)
  string(APPEND header "Source: ${CPACK_PACKAGE_HOMEPAGE_URL}\n")
endif()
file(WRITE "${doc}/copyright"
  "${header}\nFiles: *\nCopyright: ${holder}\nLicense: Expat${text}\n")
file(CHMOD "${doc}/copyright" PERMISSIONS ${file_mode})
file(REMOVE "${doc}/LICENSE")

# The changelog of a native package.
file(COPY_FILE "${CPACK_ENTRYBOX_CHANGELOG}" "${doc}/changelog")
debian_gzip("${doc}/changelog")

file(GLOB pages "${usr}/share/man/man*/*")
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    debian_gzip("${page}")
  endif()
endforeach()

file(GLOB programs "${usr}/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_ENTRYBOX_STRIP}" --remove-section=.comment --remove-section=.note
            "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "debian-tree: strip ${program} failed")
  endif()
endforeach()
