# A library made of every source file in the calling folder and its subfolders,
# except a subfolder that has a CMakeLists.txt of its own (that one is a library
# of its own), with the repository root on the include path so headers are
# included as "platform/runtime/text.h", "shell/globals/Module1.h" and so on.
# LINKS names the libraries below this one. scripts/check_layers.py (run first
# by scripts/test.sh) reads the links and the includes from a configured build
# and fails when they run in a circle or a library includes a header of one it
# does not link.
function(vek_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(own_sources)
  foreach(source IN LISTS sources)
    set(own TRUE)
    foreach(list_file IN LISTS own_lists)
      get_filename_component(subfolder ${list_file} DIRECTORY)
      string(FIND "${source}" "${subfolder}/" at)
      if(at EQUAL 0)
        set(own FALSE)
      endif()
    endforeach()
    if(own)
      list(APPEND own_sources ${source})
    endif()
  endforeach()
  add_library(${name} STATIC ${own_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# One test program per folder of tests/; every test runs headless with its own
# settings folder (the harness gives each test a fresh VEKPLOT_DIR).
function(vek_test_folder name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS})
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VEK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()
