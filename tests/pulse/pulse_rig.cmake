# SPDX-License-Identifier: GPL-3.0-or-later
# The PulseAudio rig (a private server, a silent one, a player of generated signals) that the
# PulseAudio tests, the window's tests and the latency benchmark share. Included by each; the
# library is defined once.
if(NOT TARGET kestrel_pulse_rig)
  pkg_check_modules(LIBPULSE_SIMPLE REQUIRED IMPORTED_TARGET GLOBAL libpulse-simple)
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)  # the server's helpers share the tests' file helpers
  endif()
  add_library(kestrel_pulse_rig STATIC
    ${CMAKE_CURRENT_LIST_DIR}/pulse_server.cpp ${CMAKE_CURRENT_LIST_DIR}/player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/silent_server.cpp)
  target_include_directories(kestrel_pulse_rig PUBLIC
    ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(kestrel_pulse_rig PUBLIC PkgConfig::LIBPULSE_SIMPLE GTest::gtest
    PkgConfig::SNDFILE)
  kestrel_target_options(kestrel_pulse_rig)
endif()
