# Settings of the WebAssembly build. libxmp, zlib and libpng come from
# VEXILUNE_WEB_DEPS, built there from Debian's sources by scripts/web-deps.sh.
set(VEXILUNE_WEB_DEPS "${PROJECT_BINARY_DIR}/deps" CACHE PATH "libxmp, zlib and libpng built for WebAssembly")

# The program ends by a thrown exception; Emscripten's default would abort.
add_compile_options(-fexceptions -mbulk-memory)
add_link_options(-fexceptions)

add_library(PkgConfig::XMP STATIC IMPORTED)
set_target_properties(PkgConfig::XMP PROPERTIES
  IMPORTED_LOCATION "${VEXILUNE_WEB_DEPS}/libxmp/lib/libxmp.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VEXILUNE_WEB_DEPS}/libxmp/include"
  # xmp.h would otherwise pull in emscripten.h inside its extern "C" block
  # (which breaks C++) only to mark every libxmp function as kept.
  INTERFACE_COMPILE_DEFINITIONS XMP_SYM_VISIBILITY)
# The toolchain searches only its own sysroot, so find_package(ZLIB) and
# find_package(PNG) are told.
set(ZLIB_INCLUDE_DIR "${VEXILUNE_WEB_DEPS}/zlib/include" CACHE PATH "")
set(ZLIB_LIBRARY "${VEXILUNE_WEB_DEPS}/zlib/lib/libz.a" CACHE FILEPATH "")
set(PNG_PNG_INCLUDE_DIR "${VEXILUNE_WEB_DEPS}/libpng/include" CACHE PATH "")
set(PNG_LIBRARY "${VEXILUNE_WEB_DEPS}/libpng/lib/libpng16.a" CACHE FILEPATH "")

