# Shared build helpers.

# One precompiled wx header reused by every GUI target (same flags everywhere: PIC is global).
add_library(ov_wx_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(ov_wx_pch PUBLIC ${wxWidgets_LIBRARIES})
target_precompile_headers(ov_wx_pch PRIVATE <wx/wxprec.h> <wx/wx.h> <boost/shared_ptr.hpp> <boost/function.hpp>
  <string> <vector> <map> <memory> <functional>)

function(ov_use_wx_pch target)
  target_precompile_headers(${target} REUSE_FROM ov_wx_pch)
endfunction()

# ov_add_plugin(<file name> SOURCES ... [LIBS ...]): a plug-in module named exactly as its
# deliverable (ev-Image.so, ...), placed in bin/PlugIns.
function(ov_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${OV_PLUGIN_DIR}
    BUILD_RPATH "$ORIGIN/..;$ORIGIN" INSTALL_RPATH "$ORIGIN/..;$ORIGIN"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN OFF)
  target_link_libraries(${name} PRIVATE OVPlugInCommon ${P_LIBS})
  ov_use_wx_pch(${name})
  set_property(GLOBAL APPEND PROPERTY OV_PLUGIN_TARGETS ${name})  # installed with the program
endfunction()

# ov_add_test(<name> SOURCES ... [LIBS ...] [GUI [SCREEN <width>x<height>]]): a GoogleTest
# executable registered with CTest. GUI tests need a display; scripts/test provides Xvfb when
# there is none. Tests adapt to the screen they get; SCREEN is for a test whose checks hold only
# at one size: it runs on a private Xvfb of that size, whatever display the caller has.
function(ov_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE ${T_LIBS} ov_test_support GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # No test reaches the internet: the editor's version check stays off unless a test asks for it.
  set(env "OV_PLUGIN_DIR=${OV_PLUGIN_DIR};OV_TEST_BUILD_DIR=${CMAKE_BINARY_DIR};OV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING=1")
  if(T_SCREEN)
    if(NOT T_GUI)
      message(FATAL_ERROR "ov_add_test(${name}): SCREEN needs GUI")
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:${name}> --gtest_brief=1)
    list(APPEND env "OV_PRIVATE_DISPLAY=1" "OV_SCREEN=${T_SCREEN}")
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui RUN_SERIAL ON)
  endif()
endfunction()
