target_sources(tumblor-content PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/content3D.cpp)
