# Shared build helpers. Every subsystem folder uses these so that targets,
# tests, benchmarks and fuzzers are declared the same way everywhere.

# Adds every direct subfolder of the current source folder that holds a
# CMakeLists.txt.
function(orvane_add_subsystems)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# orvane_add_library(NAME [SOURCES files...] [LIBS libs...])
# A static library of one subsystem. Without SOURCES it takes every .cpp of
# the folder. Headers are included as "<Layer>/<Subsystem>/<File>.h" from the
# repository root.
function(orvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# orvane_add_verb(NAME [SOURCES files...] [LIBS libs...] [OWN_RUNTIME])
# One verb group of the `orvane` tool as its own small program, orvane-NAME,
# which the `orvane` dispatcher runs from ORVANE_VERB_DIR (set by
# tools/orvane). Each program links only its own group's libraries, so a verb
# does not pay at start-up for what other verbs load. Without SOURCES it takes
# every .cpp of the folder.
function(orvane_add_verb name)
  cmake_parse_arguments(ARG "OWN_RUNTIME;BUILTIN" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(program orvane-${name})
  if(ARG_BUILTIN)
    # A group that needs nothing but the C library and its own runtime can be
    # built into the dispatcher, which then runs it in its own process: a
    # second program start costs a couple of milliseconds under a
    # hypervisor. The program is still built, for the dispatcher's verb
    # table, the completion and the manual, but not installed.
    add_library(${program}-verbs OBJECT ${ARG_SOURCES})
    target_link_libraries(${program}-verbs PUBLIC orvane_tool_verb ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY ORVANE_BUILTIN_VERBS ${program}-verbs)
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${program}-verbs)
  else()
    add_executable(${program} ${ARG_SOURCES})
  endif()
  target_link_libraries(${program} PRIVATE orvane_tool_main ${ARG_LIBS})
  # Only the shared libraries the program really calls are loaded at start.
  target_link_options(${program} PRIVATE -Wl,--as-needed)
  # A verb whose whole run is short next to loading and relocating the
  # shared C++ runtime (a millisecond or two) carries the runtime in itself.
  # Not in a sanitizer build, whose runtime wants the shared one.
  if((ARG_OWN_RUNTIME OR ARG_BUILTIN) AND NOT ORVANE_SANITIZER)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${ORVANE_VERB_DIR})
  if(NOT ARG_BUILTIN)
    install(TARGETS ${program} RUNTIME DESTINATION ${ORVANE_VERB_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANE_VERB_PROGRAMS ${program})
endfunction()

# Every test labelled "threaded" (code that runs threads of its own); the
# ThreadSanitizer run builds just these.
if(NOT TARGET threaded_tests)
  add_custom_target(threaded_tests)
endif()

# orvane_add_test(NAME SOURCES files... [LIBS libs...] [LABELS labels...]
#                 [PROPERTIES name value...])
# One GoogleTest executable; every test case becomes a CTest test. PROPERTIES
# are further CTest properties of every case (e.g. FIXTURES_REQUIRED).
function(orvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Listing the cases starts the binary; a sanitizer build on a busy machine
  # can take longer than CMake's 5 s to start, which would abort all of ctest.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
  if("threaded" IN_LIST ARG_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
  if(ARG_LABELS)
    # The discovery passes list-valued properties on flattened (only the
    # first of several labels would stick), so a script that runs after it
    # gives the discovered tests (${name}_TESTS) every label.
    set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_script}"
         "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  endif()
endfunction()

# orvane_add_bench(NAME SOURCES files... [LIBS libs...])
# A Google Benchmark executable; `./dev bench` runs everything in bench-bin/.
function(orvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()

# orvane_add_fuzzer(NAME SOURCE file CORPUS dir [LIBS libs...])
# With ORVANE_FUZZ (clang) this is a libFuzzer binary; otherwise the same
# entry point is linked to a replay driver and every corpus file is run as a
# CTest test, so the seed corpus stays green in the normal suite.
function(orvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
  if(ORVANE_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
endfunction()

# orvane_add_man_page(TARGET SUMMARY text [VERBS] [SEE_ALSO pages...] [DEPENDS targets...])
# The command's manual page, written at build time from its own --help
# (cmake/man_page_from_help.py) and installed in share/man/man1. With VERBS
# the page also holds `TARGET VERB --help` for every verb the help lists;
# DEPENDS names the programs that print those, so a changed help rewrites it.
function(orvane_add_man_page target)
  cmake_parse_arguments(ARG "VERBS" "SUMMARY" "SEE_ALSO;DEPENDS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(dir ${CMAKE_BINARY_DIR}/generated/man1)
  set(page ${dir}/${target}.1.gz)
  set(options)
  if(ARG_VERBS)
    list(APPEND options --verbs)
  endif()
  if(ARG_SEE_ALSO)
    list(APPEND options --see-also ${ARG_SEE_ALSO})
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/man_page_from_help.py
            --command $<TARGET_FILE:${target}> --name ${target} --summary ${ARG_SUMMARY}
            --version "${PROJECT_NAME} ${PROJECT_VERSION}" --output ${page} ${options}
    DEPENDS ${target} ${ARG_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/man_page_from_help.py
    COMMENT "Manual page of ${target} from its --help"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page})
  include(GNUInstallDirs)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# orvane_test_environment()
# What every test runs with, set by ctest itself like the sanitizer options.
# Tesseract parallelises with OpenMP, one thread per core in each test
# process: at `ctest -j$(nproc)` that is cores squared threads, and every
# other test on the machine waits for them. The tests recognise small images,
# for which one thread is as fast.
function(orvane_test_environment)
  set(script ${CMAKE_BINARY_DIR}/test_environment.cmake)
  file(WRITE ${script} "# Written by orvane_test_environment (cmake/OrvaneHelpers.cmake).\n"
                       "if(NOT DEFINED ENV{OMP_THREAD_LIMIT})\n  set(ENV{OMP_THREAD_LIMIT} 1)\nendif()\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
