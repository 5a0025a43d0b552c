target_sources(tumblor-content PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/content2D.cpp ${CMAKE_CURRENT_SOURCE_DIR}/contentAudio.cpp)
