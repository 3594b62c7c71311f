# Runs the picture tool into a scratch directory and compares every picture and desktop icon with
# the committed one.
#   cmake -DTOOL=<picture_tool> -DSOURCE_DIR=<assets/src> -DASSETS_DIR=<assets> -DSCRATCH=<dir> -P ...
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${TOOL}" "${SOURCE_DIR}" "${SCRATCH}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "picture_tool failed: ${status}")
endif()
foreach(name photo grouplogo titlelogo palette face1 face2 face3 face4 pack)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${SCRATCH}/${name}.pcx" "${ASSETS_DIR}/${name}.pcx" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name}.pcx differs from the committed file")
  endif()
endforeach()
file(MAKE_DIRECTORY "${SCRATCH}/icons")
foreach(size 32 64 128 256)
  execute_process(COMMAND "${TOOL}" --icon ${size} "${SCRATCH}/icons/vexilune-${size}.png"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "picture_tool --icon ${size} failed: ${status}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${SCRATCH}/icons/vexilune-${size}.png" "${ASSETS_DIR}/icons/vexilune-${size}.png"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "icons/vexilune-${size}.png differs from the committed file")
  endif()
endforeach()
