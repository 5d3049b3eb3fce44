# What makes the page an installable web app that starts without the network: the manifest,
# the icons (the native build's, cut from the program's own screen, given as ENTRYBOX_ICONS),
# and the service worker, stamped with the build's version once the page's files are built.
if(NOT IS_DIRECTORY "${ENTRYBOX_ICONS}")
  message(FATAL_ERROR "the browser build needs ENTRYBOX_ICONS, a native build's icon folder "
    "(such as build/dist/icons); got '${ENTRYBOX_ICONS}'")
endif()

set(webapp_files entrybox.html entrybox.js entrybox.wasm entrybox.webmanifest)
set(webapp_outputs ${ENTRYBOX_RUNTIME_DIR}/entrybox.webmanifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/entrybox.webmanifest
               ${ENTRYBOX_RUNTIME_DIR}/entrybox.webmanifest COPYONLY)
foreach(size 48 64 128 256)
  set(icon ${ENTRYBOX_RUNTIME_DIR}/entrybox-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E copy ${ENTRYBOX_ICONS}/${size}x${size}/entrybox.png ${icon}
    DEPENDS ${ENTRYBOX_ICONS}/${size}x${size}/entrybox.png
    VERBATIM)
  list(APPEND webapp_files entrybox-${size}.png)
  list(APPEND webapp_outputs ${icon})
endforeach()

set(worker ${ENTRYBOX_RUNTIME_DIR}/entrybox-sw.js)
add_custom_command(OUTPUT ${worker}
  COMMAND ${CMAKE_COMMAND} -DDIR=${ENTRYBOX_RUNTIME_DIR}
          -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/entrybox-sw.js.in -DOUT=entrybox-sw.js
          "-DFILES=${webapp_files}" -P ${CMAKE_CURRENT_SOURCE_DIR}/stampworker.cmake
  DEPENDS entrybox $<TARGET_FILE:entrybox> ${webapp_outputs} ${ENTRYBOX_RUNTIME_DIR}/entrybox.html
          ${CMAKE_CURRENT_SOURCE_DIR}/entrybox-sw.js.in ${CMAKE_CURRENT_SOURCE_DIR}/stampworker.cmake
  COMMENT "Stamping the page's service worker"
  VERBATIM)
add_custom_target(entrybox_webapp ALL DEPENDS ${worker})
