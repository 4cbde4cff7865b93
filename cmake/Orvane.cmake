# Shared build helpers.

# One precompiled wx header reused by every GUI target (same flags everywhere: PIC is global).
add_library(ov_wx_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(ov_wx_pch PUBLIC ${wxWidgets_LIBRARIES})
target_precompile_headers(ov_wx_pch PRIVATE <wx/wxprec.h> <wx/wx.h> <boost/shared_ptr.hpp> <boost/function.hpp>
  <string> <vector> <map> <memory> <functional>)

function(ov_use_wx_pch target)
  target_precompile_headers(${target} REUSE_FROM ov_wx_pch)
endfunction()

# The tests' own precompiled header: the toolkit's plus GoogleTest's, which every test program
# would otherwise parse again. Test programs are executables (-fPIE, not -fPIC), so they cannot
# share the libraries' header; an executable of its own builds it with their flags.
function(ov_add_test_pch)
  add_executable(ov_test_pch ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch_dummy_main.cpp)
  target_link_libraries(ov_test_pch PRIVATE ${wxWidgets_LIBRARIES} GTest::gmock GTest::gtest Threads::Threads)
  target_precompile_headers(ov_test_pch PRIVATE <wx/wxprec.h> <wx/wx.h> <boost/shared_ptr.hpp>
    <boost/function.hpp> <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map> <memory> <functional>)
endfunction()

# For a static library linked into more than one module (the editor, several plug-ins): each
# module takes only the files it needs, so no module brings in, and registers with the toolkit
# again, classes another module already has, as a batch of files (unity build) would.
function(ov_keep_files_apart target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()

# ov_add_device_configs(): the folder's devconfig/*.devconfig model files, copied where the
# device plug-ins look for them (SharedSupport/DeviceConfigs beside the program; installed with it).
function(ov_add_device_configs)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/devconfig/*.devconfig)
  foreach(f ${files})
    get_filename_component(n ${f} NAME)
    configure_file(${f} "${OV_BIN_DIR}/SharedSupport/DeviceConfigs/${n}" COPYONLY)
  endforeach()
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
  # A plug-in's calls to its own functions are bound when it is linked, not looked up through
  # every library of the program while it loads; its data (statics of shared inline code) stays
  # shared with the program.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  ov_use_wx_pch(${name})
  set_property(GLOBAL APPEND PROPERTY OV_PLUGIN_TARGETS ${name})  # installed with the program
endfunction()

# ov_add_test(<name> SOURCES ... [LIBS ...] [GUI [SCREEN <width>x<height> ...]] [SOUND]): a
# GoogleTest executable registered with CTest. GUI tests run on a private Xvfb display
# (scripts/with-display), 1920 x 1080 unless OV_SCREEN says otherwise; they adapt to the screen
# they get. SCREEN is for a test whose checks hold only at one size; with several sizes the program
# runs once on each, as <name>_<width>x<height>. SOUND tests listen to what they play through a
# private sound server with real-time threads; they take turns, so two never compete for the
# processor.
# Every test program gets ov_test_scratch: a scratch folder of its own under $TMPDIR, removed
# when it ends, and screenshots kept only for the tests that fail; and ov_test_run_by_ctest: run
# without the folders its test gives it, it says so and stops.
function(ov_add_test name)
  cmake_parse_arguments(T "GUI;SOUND" "TIMEOUT" "SOURCES;LIBS;SCREEN" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  # The toolkit is linked into every test: the shared precompiled header brings its inline code.
  target_link_libraries(${name} PRIVATE ${T_LIBS} ov_test_support ov_test_scratch ov_test_run_by_ctest GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads
    ${wxWidgets_LIBRARIES})
  target_precompile_headers(${name} REUSE_FROM ov_test_pch)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # No test reaches the internet: the editor's version check stays off unless a test asks for it.
  set(env "OV_PLUGIN_DIR=${OV_PLUGIN_DIR};OV_TEST_BUILD_DIR=${CMAKE_BINARY_DIR};OV_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING=1")
  if(T_SCREEN AND NOT T_GUI)
    message(FATAL_ERROR "ov_add_test(${name}): SCREEN needs GUI")
  endif()
  if(T_GUI)
    # Each GUI test program gets an X display of its own, so its real key presses and focus
    # never reach another test's windows and GUI tests run side by side like the rest.
    list(APPEND env "OV_PRIVATE_DISPLAY=1")
    set(screens ${T_SCREEN})
    if(NOT screens)
      set(screens default)
    endif()
    list(LENGTH screens count)
    foreach(screen IN LISTS screens)
      set(test ${name})
      set(test_env ${env})
      if(NOT screen STREQUAL "default")
        list(APPEND test_env "OV_SCREEN=${screen}")
      endif()
      if(count GREATER 1)
        set(test ${name}_${screen})
      endif()
      add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:${name}> --gtest_brief=1)
      set_tests_properties(${test} PROPERTIES LABELS gui TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${test_env}")
      if(T_SOUND)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ov_sound_timing)
      endif()
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  endif()
endfunction()
