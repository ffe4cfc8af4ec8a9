# orvane_imgui_from_source(TARGET)
# Dear ImGui built from Debian's source package of the installed version
# (libimgui-dev), with the files and defines of Debian's own build (its
# Makefile: the core, imgui_stdlib, the FreeType builder, the SDL2 and
# OpenGL3 backends; stb from the system), so that a sanitizer tree checks
# ImGui's reads and writes as well. `./dev` unpacks the source into
# build/PRESET/imgui-source before it builds a sanitizer tree; nothing here
# fetches anything.

function(orvane_imgui_from_source target)
  pkg_check_modules(IMGUI_PACKAGE REQUIRED imgui)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  file(GLOB unpacked LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/imgui-source/imgui-${IMGUI_PACKAGE_VERSION}*)
  list(LENGTH unpacked count)
  if(NOT count EQUAL 1 OR NOT EXISTS ${unpacked}/imgui.cpp)
    message(FATAL_ERROR "ImGui ${IMGUI_PACKAGE_VERSION}'s source is not unpacked in "
                        "${CMAKE_BINARY_DIR}/imgui-source: build this tree with ./dev, which fetches it")
  endif()
  set(dir ${unpacked})
  add_library(${target} STATIC
    ${dir}/imgui.cpp ${dir}/imgui_draw.cpp ${dir}/imgui_tables.cpp ${dir}/imgui_widgets.cpp
    ${dir}/misc/cpp/imgui_stdlib.cpp ${dir}/misc/freetype/imgui_freetype.cpp
    ${dir}/backends/imgui_impl_sdl.cpp ${dir}/backends/imgui_impl_opengl3.cpp)
  target_compile_definitions(${target} PUBLIC
    IMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION
    "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
    IMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION
    "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>")
  # The same flat header layout as /usr/include/imgui, from the source tree.
  target_include_directories(${target} SYSTEM PUBLIC
    ${dir} ${dir}/backends ${dir}/misc/cpp ${dir}/misc/freetype)
  # Its code is not ours to keep free of our warning set.
  target_compile_options(${target} PRIVATE -w)
  # The OpenGL3 backend's loader (imgui_impl_opengl3_loader.h in 1.86) fills
  # its union of 54 function pointers through the union's 53-entry array
  # member, so the last index is out of that member's bounds though inside
  # the union: UBSan's bounds check stops the window at start. ASan still
  # checks every access of the file.
  if(ORVANE_SANITIZER STREQUAL "address")
    set_source_files_properties(${dir}/backends/imgui_impl_opengl3.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
  endif()
  target_link_libraries(${target} PUBLIC PkgConfig::STB PkgConfig::FREETYPE PkgConfig::SDL2 ${CMAKE_DL_LIBS})
endfunction()
