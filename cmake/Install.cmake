# cmake --install: the program with the project's shared libraries and its plug-ins in
# <prefix>/lib/orvane5 (the layout of the build's bin/, so $ORIGIN paths hold), a command in
# <prefix>/bin, and the desktop files.
include(GNUInstallDirs)
set(OV_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/orvane5)

# Every shared library of the project (tests and benchmarks are added after this file).
function(ov_collect_shared_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${t})
    endif()
  endforeach()
  foreach(d ${subdirs})
    ov_collect_shared_libraries(${d} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
ov_collect_shared_libraries(${CMAKE_SOURCE_DIR} OV_SHARED_LIBRARIES)
get_property(OV_PLUGIN_TARGETS GLOBAL PROPERTY OV_PLUGIN_TARGETS)

install(TARGETS OrvaneEditor RUNTIME DESTINATION ${OV_INSTALL_DIR})
install(TARGETS ${OV_SHARED_LIBRARIES} LIBRARY DESTINATION ${OV_INSTALL_DIR})
install(TARGETS ${OV_PLUGIN_TARGETS} LIBRARY DESTINATION ${OV_INSTALL_DIR}/PlugIns)
# The plug-ins' dialog resources lie beside them (settings pages, response editors).
install(DIRECTORY ${OV_PLUGIN_DIR}/ DESTINATION ${OV_INSTALL_DIR}/PlugIns FILES_MATCHING PATTERN "*.xrc")
# The device model files the device plug-ins read.
install(DIRECTORY ${OV_BIN_DIR}/SharedSupport/DeviceConfigs DESTINATION ${OV_INSTALL_DIR}/SharedSupport)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK \"../${OV_INSTALL_DIR}/OrvaneEditor\" \"\${bin}/OrvaneEditor\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/OrvaneEditor\")")

add_subdirectory(${CMAKE_SOURCE_DIR}/OrvaneEditor/desktop ${CMAKE_BINARY_DIR}/OrvaneEditor/desktop)
