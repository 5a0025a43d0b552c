# The 3D half of the content tool: ragdoll, meshes, sauna scene, lighting and baked shading.
# A library of its own so that the content tests reuse the layout and the writers.
add_library(tumblor_content3d STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ContentXml.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3D.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DIrr.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DLighting.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DMesh.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DModel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DRagdoll.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DScene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DShading.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Content3DTextures.cpp)
target_include_directories(tumblor_content3d PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tumblor_content3d PUBLIC tumblor_contentio tumblor_scene deps::irrlicht deps::tinyxml)
tumblor_warnings(tumblor_content3d)
target_link_libraries(tumblor-content PRIVATE tumblor_content3d)
