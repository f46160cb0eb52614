# Adds every immediate subfolder of DIR that has a CMakeLists.txt, so new modules need no edit here.
function(peghero_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# True in `out` when every source exists. While the tree is being worked on, a target whose sources
# are not written yet is skipped with a warning so the rest still configures; under CI it is an error.
function(peghero_sources_exist out)
  set(ok TRUE)
  foreach(src IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(NOT EXISTS "${src}")
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "missing source ${src}")
      endif()
      message(WARNING "skipping a target: missing source ${src}")
      set(ok FALSE)
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# peghero_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose public headers live in ./include.
function(peghero_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# peghero_test(NAME SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered with ctest. LABELS "threads" marks suites that also run under TSan.
function(peghero_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  peghero_sources_exist(ok ${ARG_SOURCES})
  if(NOT ok OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} peghero_test_main GTest::gtest GTest::gmock)
  set(props ENVIRONMENT "PEGHERO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# peghero_registration(NAME SOURCES ... LIBS ...)
# An object library whose static initialisers register things by name (context-processor classes,
# object templates, settings classes). Object files are always linked whole, so the registrations
# cannot be dropped; the executable and the end-to-end tests link every one of them through
# peghero_link_registrations().
function(peghero_registration name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY PEGHERO_REGISTRATIONS ${name})
endfunction()

function(peghero_link_registrations target)
  get_property(regs GLOBAL PROPERTY PEGHERO_REGISTRATIONS)
  foreach(r IN LISTS regs)
    target_link_libraries(${target} PRIVATE ${r})
  endforeach()
endfunction()

# peghero_fuzz(NAME SOURCES ... LIBS ... CORPUS dir)
# A libFuzzer target: SOURCES define LLVMFuzzerTestOneInput. In the fuzzing build
# (PEGHERO_SANITIZE=fuzzer, clang) it is a libFuzzer executable, built by the target
# peghero_fuzzers, and the ctest fuzz.NAME (label "fuzz") fuzzes it for PEGHERO_FUZZ_SECONDS from
# the seed corpus. In every other build it replays the seed corpus once, as the ctest
# fuzz_replay.NAME.
function(peghero_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(PEGHERO_SANITIZE STREQUAL "fuzzer")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(peghero_fuzzers ${name})
    set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus")
    file(MAKE_DIRECTORY "${work}")
    add_test(NAME fuzz.${name}
      COMMAND ${name} -max_total_time=${PEGHERO_FUZZ_SECONDS} -timeout=10 -print_final_stats=1 "${work}" "${corpus}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  else()
    target_link_libraries(${name} PRIVATE peghero_fuzz_replay_main)
    add_test(NAME fuzz_replay.${name} COMMAND ${name} "${corpus}")
  endif()
endfunction()
