# The browser's zorvex (./web.sh configures the build with emcmake; app/
# includes this file): the game alone, on the web device, as zorvex.js +
# zorvex.wasm + zorvex.data beside the page in ${CMAKE_BINARY_DIR}/web. SDL2 and
# libxmp come from pkg-config files of WebAssembly builds (PKG_CONFIG_LIBDIR set
# by web.sh); the packs and the music marker from a native game folder
# (ZORVEX_WEB_GAME_FOLDER), because the tools that make them run on the build
# machine.
set(ZORVEX_WEB_GAME_FOLDER "" CACHE PATH "Native game folder holding the packs 1-4 and midas11.dll")
if(NOT EXISTS "${ZORVEX_WEB_GAME_FOLDER}/1")
  message(FATAL_ERROR "ZORVEX_WEB_GAME_FOLDER must name a native game folder with the packs")
endif()

set(root ${CMAKE_SOURCE_DIR})

set(ZORVEX_WEB_OUTPUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page and the game go")
set(web_dir ${ZORVEX_WEB_OUTPUT})
set(page_dir ${root}/platform/web/page)
set_target_properties(zorvex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_dir} SUFFIX .js)

# The packs and the marker go to /zorvex in the in-memory file system; the
# page's script makes that the program directory and the start directory.
set(data_args)
set(data_files)
foreach(name 1 2 3 4 midas11.dll)
  # SHELL: keeps CMake from merging the repeated --preload-file flags.
  list(APPEND data_args "SHELL:--preload-file ${ZORVEX_WEB_GAME_FOLDER}/${name}@/zorvex/${name}")
  list(APPEND data_files "${ZORVEX_WEB_GAME_FOLDER}/${name}")
endforeach()

# presentFrame waits for the browser's next animation frame (Asyncify); the
# page starts main itself on the player's click; the exit path ends the
# runtime so that the page hears of it. The game's loops reach presentFrame
# through direct calls only, so Asyncify may leave calls through pointers as
# they are (a third smaller and faster; the browser test would catch a wait
# reached through a pointer).
target_link_options(zorvex PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[webWaitForAnimationFrame] -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IGNORE_INDIRECT
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=[callMain,FS]
  -sENVIRONMENT=web
  # No eval or new Function in the glue, which the
  # page's Content-Security-Policy forbids.
  -sDYNAMIC_EXECUTION=0
  # SDL2's Web Audio code calls helpers of Emscripten's library that are
  # named in a file: their names begin with a dollar sign.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${root}/platform/web/sdl_library_functions.txt
  ${data_args})
set_property(TARGET zorvex APPEND PROPERTY LINK_DEPENDS ${data_files}
                                             ${root}/platform/web/sdl_library_functions.txt)

file(GLOB page_files CONFIGURE_DEPENDS ${page_dir}/*)
# The title screen of docs/ is the poster shown until
# the game draws; the 192 and 512 px icons of the native build (drawn from the
# ship art) are the tab icon and the web app manifest's.
set(ZORVEX_WEB_ICON_FOLDER "${ZORVEX_WEB_GAME_FOLDER}/../icons" CACHE PATH
    "Native build's icons folder holding zorvex-192.png and zorvex-512.png")
set(web_icons)
foreach(size 192 512)
  set(icon ${ZORVEX_WEB_ICON_FOLDER}/zorvex-${size}.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "ZORVEX_WEB_ICON_FOLDER must hold the native build's zorvex-${size}.png")
  endif()
  list(APPEND web_icons COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon} ${web_dir}/icon-${size}.png)
endforeach()
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${root}/docs/title.png ${web_dir}/poster.png
  ${web_icons}
  DEPENDS ${page_files} ${root}/docs/title.png)
add_dependencies(zorvex web_page)

# build.json (lengths and SHA-256 of every file, which
# the page checks its downloads against) and the service worker sw.js, both
# named after the build; made afresh after every build, rewritten only when
# they change.
add_custom_target(web_stamp ALL
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${web_dir}
          -DWORKER_TEMPLATE=${root}/platform/web/service_worker.js.in
          -P ${root}/platform/web/stamp_build.cmake
  VERBATIM)
add_dependencies(web_stamp zorvex web_page)
