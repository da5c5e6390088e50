include(common/helpers.cmake)
include(common/widgets.cmake)
