# Writes the page's service worker from its template: the files it caches by name, and the
# build's version, the first 16 hex digits of the SHA-256 of their names and contents, so that
# any change to any of them makes a new worker with a cache of its own. Written beside the
# output and renamed, so that a server never sends half of it.
#   cmake -DDIR=PAGE_DIR -DTEMPLATE=entrybox-sw.js.in -DOUT=entrybox-sw.js
#         -DFILES="entrybox.html;entrybox.js;..." -P stampworker.cmake
foreach(required DIR TEMPLATE OUT FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "stampworker.cmake needs -D${required}=...")
  endif()
endforeach()

set(digests "")
set(names "")
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${DIR}/${file}")
    message(FATAL_ERROR "stampworker.cmake: the page's file ${DIR}/${file} is missing")
  endif()
  file(SHA256 "${DIR}/${file}" digest)
  string(APPEND digests "${file} ${digest}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 ENTRYBOX_PAGE_VERSION)
set(ENTRYBOX_PAGE_FILES "${names}")
configure_file("${TEMPLATE}" "${DIR}/${OUT}.tmp" @ONLY)
file(RENAME "${DIR}/${OUT}.tmp" "${DIR}/${OUT}")
