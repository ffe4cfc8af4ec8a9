# The sanitizer presets name their sanitizer in ORVANE_SANITIZER. The test
# suite then runs with the options and suppressions of tests/sanitizers/,
# set by ctest itself (before test discovery, which runs the binaries too),
# so `ctest` in a sanitizer tree checks the same way everywhere. Options
# already in the environment come last and win.

set(ORVANE_SANITIZER "" CACHE STRING "Sanitizer the tree is built with: address (with undefined) or thread")
set_property(CACHE ORVANE_SANITIZER PROPERTY STRINGS "" address thread)

function(orvane_sanitizer_environment)
  if(NOT ORVANE_SANITIZER)
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/tests/sanitizers)
  set(script ${CMAKE_BINARY_DIR}/sanitizer_environment.cmake)
  if(ORVANE_SANITIZER STREQUAL "address")
    # Mesa's EGL vendor library (libEGL_mesa, loaded by libglvnd) and its
    # software driver (swrast_dri.so) are unloaded when the last display
    # closes, before the leak check at exit; what they still hold then looks
    # leaked from an unknown module, with no library left to name. Loaded
    # from the start they stay resident, their globals are scanned again, and
    # what they hold is not reported at all. ASan then no longer comes first
    # in the library list, which is harmless for preloaded libraries.
    set(libdir /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
    find_file(ORVANE_MESA_SOFTWARE_DRIVER swrast_dri.so PATHS ${libdir}/dri NO_DEFAULT_PATH)
    find_file(ORVANE_MESA_EGL_VENDOR libEGL_mesa.so.0 PATHS ${libdir} NO_DEFAULT_PATH)
    set(resident "")
    foreach(library IN ITEMS ${ORVANE_MESA_SOFTWARE_DRIVER} ${ORVANE_MESA_EGL_VENDOR})
      if(library)
        string(APPEND resident ":${library}")
      endif()
    endforeach()
    set(preload "")
    set(linkOrder "")
    if(resident)
      string(SUBSTRING "${resident}" 1 -1 resident)
      set(preload "LD_PRELOAD=${resident}")
      set(linkOrder ":verify_asan_link_order=0")
    endif()
    set(options
      "ASAN_OPTIONS=detect_stack_use_after_return=1:detect_leaks=1:check_initialization_order=1:strict_string_checks=1${linkOrder}"
      ${preload}
      "LSAN_OPTIONS=suppressions=${dir}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  elseif(ORVANE_SANITIZER STREQUAL "thread")
    set(options
      "TSAN_OPTIONS=suppressions=${dir}/tsan.supp:print_suppressions=0:second_deadlock_stack=1")
  else()
    message(FATAL_ERROR "ORVANE_SANITIZER: unknown sanitizer '${ORVANE_SANITIZER}'")
  endif()
  set(text "# Written by cmake/OrvaneSanitizers.cmake.\n")
  foreach(option IN LISTS options)
    string(REGEX MATCH "^[A-Z_]+" name "${option}")
    string(REGEX REPLACE "^[A-Z_]+=" "" value "${option}")
    string(APPEND text "if(DEFINED ENV{${name}})\n  set(ENV{${name}} \"${value}:\$ENV{${name}}\")\nelse()\n  set(ENV{${name}} \"${value}\")\nendif()\n")
  endforeach()
  file(WRITE ${script} "${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
