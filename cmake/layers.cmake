# The walls between the layers, held by the build. No library is given the source tree as its
# include path: each layer's own files see an include folder made for it under BUILD/include/,
# of links to the parts of the tree that layer may include, and they reach it by linking the
# layer's interface target:
#
#   target                  its include folder holds             who links it
#   entrybox_base           base/ (base/CMakeLists.txt)          platform/ and hosts/
#   entrybox_layer_platform platform/ (and base/)                platform/, platform/formats/
#   entrybox_port           platform/port.h and the DacColour    hosts/, demo/main.cpp
#                           it needs (platform/formats/driverfile.h)
#   entrybox_services       what the DOS program calls: platform/bios.h, crt.h, dos.h,
#                           graph.h, pstring.h (and the port they include)
#   entrybox_layer_program  demo/, widgets/, entry/ (and the services)    the DOS program
#   entrybox_layer_hosts    hosts/ (and the port and base/)      every host and the kit
#
# So a host that includes platform/bios.h, or the program or the PC that includes anything of
# hosts/, does not build. tests/, bench/, fuzz/ and tools/ look inside every layer and take the
# source tree itself. tests/layers_test.cpp reads the same walls from the sources, and that no
# folders include each other round in a circle.

set(ENTRYBOX_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)

# entrybox_include_folder(NAME PATH...): BUILD/include/NAME/, made anew at every configure,
# with a link at each PATH (a file or a folder, from the top of the source tree) to that PATH.
function(entrybox_include_folder name)
  set(folder ${ENTRYBOX_INCLUDE_DIR}/${name})
  file(REMOVE_RECURSE ${folder})
  foreach(path ${ARGN})
    get_filename_component(parent ${folder}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${folder}/${path} SYMBOLIC)
  endforeach()
endfunction()

# entrybox_layer(TARGET FOLDER [LINKS...]): the interface target TARGET, which gives the include
# folder FOLDER and links LINKS.
function(entrybox_layer target folder)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${ENTRYBOX_INCLUDE_DIR}/${folder})
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

entrybox_include_folder(base base)
entrybox_include_folder(platform platform)
entrybox_include_folder(port platform/port.h platform/formats/driverfile.h)
entrybox_include_folder(services platform/bios.h platform/crt.h platform/dos.h platform/graph.h
  platform/pstring.h)
entrybox_include_folder(program demo widgets entry)
entrybox_include_folder(hosts hosts)

entrybox_layer(entrybox_layer_platform platform entrybox_base)
entrybox_layer(entrybox_port port entrybox_platform)
entrybox_layer(entrybox_services services entrybox_port)
entrybox_layer(entrybox_layer_program program entrybox_services)
entrybox_layer(entrybox_layer_hosts hosts entrybox_port entrybox_base)
