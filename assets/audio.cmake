# The sound-effect sample and the music, synthesised from the text sources
# beside this file. Included by CMakeLists.txt once ZORVEX_ASSET_DIR is set.
zorvex_generate_asset(gen_sound s1.sound.txt s1.wav "Synthesising the sound sample")
zorvex_generate_asset(gen_music music.txt game.mod "Composing the music module")
add_custom_target(zorvex_audio_assets ALL
  DEPENDS ${ZORVEX_ASSET_DIR}/s1.wav ${ZORVEX_ASSET_DIR}/game.mod)
