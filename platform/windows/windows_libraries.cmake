# SDL2 and libxmp for the Windows build: the static libraries of
# build/windows-deps (windows.sh points PKG_CONFIG_LIBDIR there), linked with
# the Windows DLLs their pkg-config files list. SDL2's own entry point
# (SDL2main, -mwindows) is left out: the game has a plain main, and which
# subsystem an executable gets is decided per executable.
set(sdl2_link_items)
foreach(item ${SDL2_STATIC_LDFLAGS})
  if(NOT item MATCHES "^(-lmingw32|-lSDL2main|-mwindows|-Wl,--dynamicbase|-Wl,--nxcompat|-Wl,--high-entropy-va)$")
    list(APPEND sdl2_link_items ${item})
  endif()
endforeach()
add_library(zorvex_windows_sdl2 INTERFACE)
target_include_directories(zorvex_windows_sdl2 INTERFACE ${SDL2_STATIC_INCLUDE_DIRS})
target_link_libraries(zorvex_windows_sdl2 INTERFACE ${sdl2_link_items})

add_library(zorvex_windows_xmp INTERFACE)
target_include_directories(zorvex_windows_xmp INTERFACE ${XMP_STATIC_INCLUDE_DIRS})
target_link_libraries(zorvex_windows_xmp INTERFACE ${XMP_STATIC_LDFLAGS})
# xmp.h declares its functions as DLL imports unless told the library is static.
target_compile_definitions(zorvex_windows_xmp INTERFACE BUILDING_STATIC)

set(ZORVEX_SDL2 zorvex_windows_sdl2)
set(ZORVEX_XMP zorvex_windows_xmp)

# Only the DLLs Windows itself has: the C++ and GCC run-time libraries and
# winpthread go into each executable.
add_link_options(-static -static-libgcc -static-libstdc++)
