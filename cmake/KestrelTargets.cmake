# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers that give every Kestrel target the same language level and warnings, and each library
# an include root of its own.

# Floating-point steps are specified to the bit: no contraction into fused multiply-adds and no
# fast-math, whatever the compiler's default.
set(KESTREL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
# Warnings are errors in our own presets and CI (KESTREL_WERROR=ON there); a plain build by a
# packager or a user, with another compiler or build type, shows them and goes on.
if(KESTREL_WERROR)
  list(APPEND KESTREL_WARNINGS -Werror)
endif()
# The fuzzers are built with clang: a GCC-only warning named in a pragma is no error there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND KESTREL_WARNINGS -Wno-unknown-warning-option)
endif()
set(KESTREL_FP_FLAGS -ffp-contract=off -fno-fast-math)

function(kestrel_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${KESTREL_WARNINGS} ${KESTREL_FP_FLAGS})
endfunction()

# kestrel_stage_headers(target PUBLIC|PRIVATE|INTERFACE header...): the target's include root.
# Headers are included by their path under src/ ("capture/analyser.h"); each target's root holds
# links to its own headers only, so a file sees the headers of the libraries its target links
# and no others: an include that runs against the layers fails to build.
function(kestrel_stage_headers target visibility)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${prefix})
  foreach(header IN LISTS ARGN)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${prefix}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} ${root})
endfunction()

# kestrel_library(name SOURCES ... [HEADERS ...] [DEPS ...] [PRIVATE_DEPS ...]): a layer's
# library. HEADERS are its own (default: every .h beside its CMakeLists.txt); DEPS are the
# libraries its headers use, PRIVATE_DEPS those only its sources use.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_HEADERS)
    file(GLOB ARG_HEADERS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  kestrel_stage_headers(${name} PUBLIC ${ARG_HEADERS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kestrel_target_options(${name})
endfunction()

# kestrel_test(name SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(kestrel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  kestrel_target_options(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "KESTREL_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
