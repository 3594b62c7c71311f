# The WebAssembly build's programs, once the libraries are defined.

# The window program belongs to the SDL front end; the page has its own.
set_target_properties(vexilune PROPERTIES EXCLUDE_FROM_ALL ON)

# A program here cannot start ffmpeg: the capture for node says so when it
# is asked for a video, and writes the log, the WAV and the stills.
target_compile_definitions(capture PRIVATE VEXILUNE_CAPTURE_WITHOUT_VIDEO)

# The whole show headless, from the native benchmark's source, so that the
# two can be timed against each other.
add_executable(show_bench ${PROJECT_SOURCE_DIR}/bench/show_bench.cpp)
target_link_libraries(show_bench PRIVATE capture)
target_compile_definitions(show_bench PRIVATE VEXILUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The programs for node read the data files and write their outputs in the
# real directory. The wasm is built into the .js: this Emscripten's loader
# would fetch a separate .wasm through node 20's fetch, which cannot read files.
foreach(node_program IN ITEMS vexilune-capture show_bench)
  set_target_properties(${node_program} PROPERTIES SUFFIX ".js")
  target_link_libraries(${node_program} PRIVATE platform_web_libc)
  target_link_options(${node_program} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 --post-js "${PROJECT_SOURCE_DIR}/platform/web/node_streams.js")
  set_property(TARGET ${node_program} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/node_streams.js")
endforeach()
# The capture's show runs in a worker thread, so that signals are heard.
target_link_options(vexilune-capture PRIVATE --pre-js "${PROJECT_SOURCE_DIR}/capture/node_signals.js")
set_property(TARGET vexilune-capture APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/capture/node_signals.js")

# The page: the program, its page and its data files in site/.
set(site_dir "${PROJECT_BINARY_DIR}/site")
set(web_dir "${PROJECT_SOURCE_DIR}/platform/web")
add_executable(vexilune-web ${PROJECT_SOURCE_DIR}/demo/web_main.cpp)
target_link_libraries(vexilune-web PRIVATE demo platform_web)
set_target_properties(vexilune-web PROPERTIES OUTPUT_NAME vexilune SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site_dir}"
  LINK_DEPENDS "${web_dir}/web_library.js")
# The intro's waits (retrace, delay, key read) return to the browser between
# its steps: Asyncify, which works with the program's exceptions.
# libxmp never calls back into the program, so none of its functions is on
# the stack while the program waits: they need no instrumentation, which
# would otherwise be a seventh of the wasm.
target_link_options(vexilune-web PRIVATE "-sASYNCIFY_REMOVE=@${VEXILUNE_WEB_DEPS}/libxmp/functions.txt")
# Quoted: the launcher is put before the link command as it stands, and the
# clone's path may hold a space.
set_target_properties(vexilune-web PROPERTIES RULE_LAUNCH_LINK "\"${web_dir}/link_quietly.sh\"")
target_link_options(vexilune-web PRIVATE -sASYNCIFY=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  --js-library "${web_dir}/web_library.js")
# The page's sharp scaling: the inner loops in a module of their own, with no
# imports and the memory the page lays out.
add_executable(sharp-scaling ${web_dir}/page/sharp.c)
set_target_properties(sharp-scaling PROPERTIES OUTPUT_NAME sharp SUFFIX ".wasm" RUNTIME_OUTPUT_DIRECTORY "${site_dir}")
target_compile_options(sharp-scaling PRIVATE -O3 -msimd128)
target_link_options(sharp-scaling PRIVATE -fno-exceptions -O3 --no-entry -sSTANDALONE_WASM -sTOTAL_STACK=65536
  -sINITIAL_MEMORY=1048576 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=67108864)
set(page_files page.js page_announce.js page_storage.js page_painting.js page_full_screen.js page_audio.js
  page_touch_keys.js page_loading.js page.css noscript.css audio_output.js sharp.js icon-32.png icon-180.png favicon.ico preview.png serve.sh serve.bat)
set(data_files vexilune.mod vexilune.fnt)
set(site_copies "")
foreach(file IN LISTS page_files)
  list(APPEND site_copies "${web_dir}/page/${file}")
endforeach()
foreach(file IN LISTS data_files)
  list(APPEND site_copies "${PROJECT_SOURCE_DIR}/assets/${file}")
endforeach()
# The source the page's credits link to: the committed tree when the source
# is a git checkout, the files themselves when it is an export.
add_custom_target(web-source ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${site_dir}"
  COMMAND "${web_dir}/pack_source.sh" "${PROJECT_SOURCE_DIR}" "${site_dir}/vexilune-source.tar.gz"
  COMMENT "Packing the source into site/vexilune-source.tar.gz")
add_custom_target(web-site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${site_dir}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${site_copies} "${site_dir}"
  DEPENDS ${site_copies}
  COMMENT "Copying the page and its data files into site/")
# index.html from its template, with the sizes of what it loads and the
# site's address for the card (./web.sh --site-url; without it the tags that
# need one are left out).
set(VEXILUNE_SITE_URL "" CACHE STRING "The page's address on the web, for its card's absolute links")
add_custom_target(web-index ALL
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web_dir}/page/index.html -DOUTPUT=${site_dir}/index.html -DSITE_DIR=${site_dir}
          "-DSITE_URL=${VEXILUNE_SITE_URL}" -P ${web_dir}/page_index.cmake
  COMMENT "Writing site/index.html")
add_dependencies(web-index vexilune-web web-source web-site)
