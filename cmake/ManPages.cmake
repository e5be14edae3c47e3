# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages, gzipped into share/man/man1 as Debian wants them. The window's is written by hand
# (it reads no command line); the other programs' are made at build time by help2man from their
# own --help and --version, so they cannot drift from what the programs say. Without help2man
# (a plain build by hand) the build says so and installs the window's page only.
option(KESTREL_MAN_PAGES "Make and install the manual pages" ON)
if(NOT KESTREL_MAN_PAGES)
  return()
endif()

set(KESTREL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${KESTREL_MAN_DIR})
set(KESTREL_MAN_PAGES_MADE)

configure_file(${PROJECT_SOURCE_DIR}/data/kestrel.1.in ${KESTREL_MAN_DIR}/kestrel.1 @ONLY)
add_custom_command(OUTPUT ${KESTREL_MAN_DIR}/kestrel.1.gz
  COMMAND gzip -9n -c ${KESTREL_MAN_DIR}/kestrel.1 > ${KESTREL_MAN_DIR}/kestrel.1.gz
  DEPENDS ${KESTREL_MAN_DIR}/kestrel.1
  COMMENT "Compressing the manual page of kestrel")
list(APPEND KESTREL_MAN_PAGES_MADE ${KESTREL_MAN_DIR}/kestrel.1.gz)

find_program(KESTREL_HELP2MAN help2man)
if(NOT KESTREL_HELP2MAN)
  message(STATUS "help2man not found (Debian package help2man): the manual pages of "
    "kestrel-analyze, kestrel-snapshot and the mixer launchers are not made")
elseif(CMAKE_CROSSCOMPILING)
  message(STATUS "Cross-compiling: the programs cannot run here to make their manual pages")
else()
  # The sanitizer builds' programs answer --help too; a leak report of a library's start-up would
  # only spoil the page.
  set(KESTREL_HELP2MAN_ENV)
  if(KESTREL_SANITIZE)
    set(KESTREL_HELP2MAN_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
  endif()
  # kestrel_help2man(NAME PROGRAM DEPENDENCY DESCRIPTION): NAME.1.gz from PROGRAM --help.
  function(kestrel_help2man name program dependency description)
    set(page ${KESTREL_MAN_DIR}/${name}.1)
    # help2man dates the page by SOURCE_DATE_EPOCH when the environment sets it.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${KESTREL_HELP2MAN_ENV} ${KESTREL_HELP2MAN} --no-info --section=1 --name=${description}
        --output=${page} ${program}
      COMMAND gzip -9n -f ${page}
      DEPENDS ${dependency}
      COMMENT "Making the manual page of ${name} from its --help"
      VERBATIM)
    set(KESTREL_MAN_PAGES_MADE ${KESTREL_MAN_PAGES_MADE} ${page}.gz PARENT_SCOPE)
  endfunction()

  kestrel_help2man(kestrel-analyze $<TARGET_FILE:kestrel-analyze> kestrel-analyze
    "run Kestrel's spectrum analyser over an audio file or a live input")
  kestrel_help2man(kestrel-snapshot $<TARGET_FILE:kestrel-snapshot> kestrel-snapshot
    "draw Kestrel's window analysing an audio file into a PNG picture")
  set(mixers ${CMAKE_BINARY_DIR}/bin)
  kestrel_help2man(kestrel-recording-mixer ${mixers}/kestrel-recording-mixer
    ${mixers}/kestrel-recording-mixer
    "open the desktop's recording-volume control for Kestrel's Mixer command")
  kestrel_help2man(kestrel-terminal-mixer ${mixers}/kestrel-terminal-mixer
    ${mixers}/kestrel-terminal-mixer
    "open alsamixer's capture view in a terminal for Kestrel's Mixer command")
endif()

add_custom_target(kestrel_man_pages ALL DEPENDS ${KESTREL_MAN_PAGES_MADE})
# The launchers' copies are made in their own directory: a Makefile build must make them first.
if(TARGET kestrel_mixers)
  add_dependencies(kestrel_man_pages kestrel_mixers)
endif()
install(FILES ${KESTREL_MAN_PAGES_MADE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
