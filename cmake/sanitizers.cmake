# Sanitizer builds, each in a build folder of its own (make test-asan, test-tsan, fuzz).
# MERKALO_SANITIZE: "address" (AddressSanitizer with UndefinedBehaviorSanitizer) or "thread".
# MERKALO_FUZZ: also instruments for libFuzzer and builds the targets of host/fuzz (clang only).
set(MERKALO_SANITIZE "" CACHE STRING "address, thread or empty")
option(MERKALO_FUZZ "build the libFuzzer targets of host/fuzz (clang, with address)" OFF)

if(MERKALO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MERKALO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT MERKALO_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "MERKALO_FUZZ needs MERKALO_SANITIZE=address")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(MERKALO_SANITIZE STREQUAL "address")
  # Any finding ends the process with an error, so that a report always fails the test.
  # Without the vptr check: WebKit and JavaScriptCore are built without type information, and
  # the check misreads their objects when they pass through standard library code of ours.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
elseif(MERKALO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MERKALO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MERKALO_SANITIZE is address, thread or empty, not ${MERKALO_SANITIZE}")
endif()
# GCC's flow analysis warns of uninitialised values inside the standard library once the
# sanitizers' checks are inlined; they are not ours and do not show in the normal build.
if(NOT MERKALO_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
