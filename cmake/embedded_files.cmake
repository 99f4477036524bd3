# kova_embed_files(<library> ROOT <dir> KEYS <relative paths>... ICONS <png>...)
#
# A static library defining page_assets() and window_icons_png() (app/assets.h) from the given
# files. The files are read at build time, on every build, because a content-hashed page may
# appear or change without CMake knowing; the generated source only changes when they do.
function(kova_embed_files library)
  cmake_parse_arguments(PARSE_ARGV 1 EMBED "" "ROOT" "KEYS;ICONS")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${library}.cc")
  add_custom_target(${library}_generate
    COMMAND ${CMAKE_COMMAND} "-DROOT=${EMBED_ROOT}" "-DKEYS=${EMBED_KEYS}" "-DICONS=${EMBED_ICONS}"
      "-DOUTPUT=${output}" -P "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    BYPRODUCTS "${output}"
    COMMENT "Embedding ${EMBED_ROOT}"
    VERBATIM)
  add_library(${library} STATIC "${output}")
  add_dependencies(${library} ${library}_generate)
  target_include_directories(${library} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()
