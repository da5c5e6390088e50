# Everything the program opens beside itself when it runs from the build
# folder: the pictures under images/ (made from SVG sources), the page style
# sheet images/default.qss and the translations under translate/.
#
# The target zorvik_assets builds them all; the program and every test depend
# on it.

find_program(ZORVIK_RSVG_CONVERT rsvg-convert)
if(NOT ZORVIK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install the Debian package librsvg2-bin")
endif()

set(ZORVIK_IMAGE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/images)
set(ZORVIK_IMAGE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/images)
set_property(GLOBAL PROPERTY ZORVIK_ASSET_FILES "")

# zorvik_image(SOURCE OUTPUT [WIDTHxHEIGHT])
# Renders resources/images/SOURCE (an SVG) into build/images/OUTPUT (a PNG),
# again whenever the SVG changes. Without a size the SVG's own size is used.
function(zorvik_image source output)
  set(svg ${ZORVIK_IMAGE_SOURCE_DIR}/${source})
  set(png ${ZORVIK_IMAGE_OUTPUT_DIR}/${output})
  if(NOT EXISTS ${svg})
    message(FATAL_ERROR "picture source missing: ${svg}")
  endif()
  set(size_args)
  if(ARGC GREATER 2)
    if(NOT ARGV2 MATCHES "^([0-9]+)x([0-9]+)$")
      message(FATAL_ERROR "picture size must read WIDTHxHEIGHT, not '${ARGV2}' (${output})")
    endif()
    set(size_args --width ${CMAKE_MATCH_1} --height ${CMAKE_MATCH_2})
  endif()
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${ZORVIK_RSVG_CONVERT} ${size_args} --format png --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering images/${output}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZORVIK_ASSET_FILES ${png})
endfunction()

# zorvik_copy_asset(SOURCE OUTPUT): copies a file beside the program.
function(zorvik_copy_asset source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
    DEPENDS ${source}
    COMMENT "Copying ${output}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZORVIK_ASSET_FILES ${output})
endfunction()

include(${ZORVIK_IMAGE_SOURCE_DIR}/images.cmake)
zorvik_copy_asset(${ZORVIK_IMAGE_SOURCE_DIR}/default.qss ${ZORVIK_IMAGE_OUTPUT_DIR}/default.qss)
include(${CMAKE_SOURCE_DIR}/translations/translations.cmake)

get_property(zorvik_asset_files GLOBAL PROPERTY ZORVIK_ASSET_FILES)
add_custom_target(zorvik_assets ALL DEPENDS ${zorvik_asset_files})

