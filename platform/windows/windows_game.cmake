# zorvex.exe (app/ includes this file for the Windows build): a GUI program,
# so that no console window opens beside the game, with a version resource
# made from the project's version and, when the icon generator made one, the
# ship as its icon.
enable_language(RC)
set_target_properties(zorvex PROPERTIES WIN32_EXECUTABLE ON)
set(ZORVEX_WINDOWS_ICON "" CACHE FILEPATH "The game's .ico file for zorvex.exe (none: no icon)")
set(ZORVEX_ICON_LINE "")
if(ZORVEX_WINDOWS_ICON)
  set(ZORVEX_ICON_LINE "1 ICON \"${ZORVEX_WINDOWS_ICON}\"")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/zorvex.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zorvex.rc @ONLY)
target_sources(zorvex PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zorvex.rc)
