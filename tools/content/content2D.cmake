# 2D and audio half of the content tool: images, fonts, sounds and music, as a library that the
# tool and the content tests share.
set(content2d_dir ${CMAKE_CURRENT_SOURCE_DIR})
add_library(tumblor_content2d STATIC
  ${content2d_dir}/content2D.cpp
  ${content2d_dir}/content2DRaster.cpp
  ${content2d_dir}/content2DText.cpp
  ${content2d_dir}/content2DFonts.cpp
  ${content2d_dir}/content2DWidgets.cpp
  ${content2d_dir}/content2DLogos.cpp
  ${content2d_dir}/content2DIcon.cpp
  ${content2d_dir}/contentAudio.cpp
  ${content2d_dir}/contentAudioSynth.cpp
  ${content2d_dir}/contentAudioSounds.cpp
  ${content2d_dir}/contentAudioVorbis.cpp
  ${content2d_dir}/contentAudioXm.cpp
  ${content2d_dir}/contentAudioInstruments.cpp
  ${content2d_dir}/contentAudioMusic.cpp)
target_include_directories(tumblor_content2d PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tumblor_content2d PUBLIC tumblor_contentio PRIVATE deps::freetype deps::vorbis)
tumblor_warnings(tumblor_content2d)
target_link_libraries(tumblor-content PRIVATE tumblor_content2d)
