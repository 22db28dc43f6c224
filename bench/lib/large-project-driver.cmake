# The large-project benchmark's driver in the real host, built on demand (make bench) against
# the host of the checkout being configured. Included by CMakeLists.txt; an older checkout that
# lacks it is measured by passing this file as CMAKE_PROJECT_INCLUDE (see large-project.mjs).
set(LARGE_PROJECT_BENCH_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

function(add_large_project_bench)
  if(TARGET large_project_bench OR NOT TARGET merkalo_shell)
    return()
  endif()
  add_executable(large_project_bench EXCLUDE_FROM_ALL ${LARGE_PROJECT_BENCH_DIR}/large-project.cpp)
  if(TARGET merkalo_test_harness)
    target_link_libraries(large_project_bench PRIVATE merkalo_test_harness)
  else()
    # An older checkout compiles the harness into each program that uses it.
    set(webkit_tests ${CMAKE_SOURCE_DIR}/host/tests/webkit)
    target_sources(large_project_bench PRIVATE ${webkit_tests}/harness.cpp ${webkit_tests}/open_dialog.cpp)
    target_include_directories(large_project_bench PRIVATE ${webkit_tests})
    target_link_libraries(large_project_bench PRIVATE merkalo_shell)
  endif()
  set_target_properties(large_project_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# At the end of the top folder, once the host's libraries are defined.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_large_project_bench)
