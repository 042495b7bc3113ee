# The sound sample and the music: their writers, the score compiler, and the
# files the build generated (zorvex_audio_assets), which the tests read back.
zorvex_gtest(assets_audio_test SOURCES sound_test.cpp music_test.cpp
             LIBS zorvex_assetgen_lib PkgConfig::XMP)
target_compile_definitions(assets_audio_test PRIVATE
  ZORVEX_AUDIO_ASSET_DIR="${ZORVEX_ASSET_DIR}"
  ZORVEX_AUDIO_SOURCE_DIR="${CMAKE_SOURCE_DIR}/assets")
add_dependencies(assets_audio_test zorvex_audio_assets)
