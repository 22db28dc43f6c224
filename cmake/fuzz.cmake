# libFuzzer targets: every host/fuzz/<name>_fuzz.cpp against the platform-free host code.
# `merkalo_fuzz` builds them all.
if(MERKALO_FUZZ)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/fuzz/*_fuzz.cpp)
  add_custom_target(merkalo_fuzz)
  foreach(source IN LISTS fuzz_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE merkalo_core)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(merkalo_fuzz ${name})
  endforeach()
endif()
