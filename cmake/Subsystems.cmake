# Helpers so that every subsystem directory declares itself in a few lines.

# varkhold_subsystem(<name> DEPENDS <libs...>)
# Builds every .cpp of the calling directory (except main.cpp) into the
# static library varkhold_<name>. Sources are included as "<subsystem>/file.h".
function(varkhold_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # Headers only so far: still a target that others can link against.
    add_library(varkhold_${name} INTERFACE)
    target_include_directories(varkhold_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(varkhold_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(varkhold_${name} STATIC ${sources})
  target_include_directories(varkhold_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(varkhold_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# varkhold_test(<name> DEPENDS <libs...>)
# Builds every .cpp of the calling test directory into the test executable
# <name>_tests and registers its cases with CTest.
function(varkhold_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} varkhold_test_support GTest::gtest)
  # The GoogleTest header dominates test compile times: compile it once.
  target_precompile_headers(${name}_tests REUSE_FROM varkhold_test_support)
  # System libraries under SDL and the OpenGL driver keep some memory for good.
  # (One value per property: lists do not survive test discovery.)
  set(lsan_options "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "${lsan_options}")
endfunction()

# Adds each named subdirectory of the calling directory that already has a CMakeLists.txt.
macro(varkhold_add_present_subdirectories)
  foreach(_child ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
