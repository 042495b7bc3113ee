# The sound-effect sample and the music, synthesised from the text sources
# beside this file. Included by CMakeLists.txt once ZORVEX_ASSET_DIR is set.
add_custom_command(
  OUTPUT ${ZORVEX_ASSET_DIR}/s1.wav
  COMMAND gen_sound ${CMAKE_CURRENT_SOURCE_DIR}/s1.sound.txt ${ZORVEX_ASSET_DIR}/s1.wav
  DEPENDS gen_sound ${CMAKE_CURRENT_SOURCE_DIR}/s1.sound.txt
  COMMENT "Synthesising the sound sample"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZORVEX_ASSET_DIR}/game.mod
  COMMAND gen_music ${CMAKE_CURRENT_SOURCE_DIR}/music.txt ${ZORVEX_ASSET_DIR}/game.mod
  DEPENDS gen_music ${CMAKE_CURRENT_SOURCE_DIR}/music.txt
  COMMENT "Composing the music module"
  VERBATIM)
add_custom_target(zorvex_audio_assets ALL
  DEPENDS ${ZORVEX_ASSET_DIR}/s1.wav ${ZORVEX_ASSET_DIR}/game.mod)
