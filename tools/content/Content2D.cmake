# 2D and audio half of the content tool: images, fonts, sounds and music, as a library that the
# tool and the content tests share.
set(content2d_dir ${CMAKE_CURRENT_SOURCE_DIR})
add_library(tumblor_content2d STATIC
  ${content2d_dir}/Content2D.cpp
  ${content2d_dir}/Content2DRaster.cpp
  ${content2d_dir}/Content2DText.cpp
  ${content2d_dir}/Content2DFonts.cpp
  ${content2d_dir}/Content2DWidgets.cpp
  ${content2d_dir}/Content2DLogos.cpp
  ${content2d_dir}/Content2DIcon.cpp
  ${content2d_dir}/ContentAudio.cpp
  ${content2d_dir}/ContentAudioSynth.cpp
  ${content2d_dir}/ContentAudioSounds.cpp
  ${content2d_dir}/ContentAudioVorbis.cpp
  ${content2d_dir}/ContentAudioXm.cpp
  ${content2d_dir}/ContentAudioInstruments.cpp
  ${content2d_dir}/ContentAudioMusic.cpp)
target_include_directories(tumblor_content2d PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tumblor_content2d PUBLIC tumblor_contentio PRIVATE deps::freetype deps::vorbis)
tumblor_warnings(tumblor_content2d)
target_link_libraries(tumblor-content PRIVATE tumblor_content2d)
