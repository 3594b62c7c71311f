# Included from the tests: the committed pictures must be exactly what the picture tool draws.
add_test(NAME pictures_regenerate
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:picture_tool>
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/assets/src -DASSETS_DIR=${PROJECT_SOURCE_DIR}/assets
          -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/regenerated_pictures
          -P ${PROJECT_SOURCE_DIR}/tools/picture_tool/check_regenerated.cmake)
