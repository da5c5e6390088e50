# The library browser: its model with the thumbnail cache, the page and its
# form, the grid's item delegate and the grid's style.
list(APPEND ZORVIK_SOURCES
  screens/thumbnailcache.h
  screens/thumbnailcache.cpp
  screens/ccategoryviewmodel.h
  screens/ccategoryviewmodel.cpp
  screens/ccategoryviewdelegate.h
  screens/ccategoryviewdelegate.cpp
  screens/nofocusrectanglestyle.h
  screens/nofocusrectanglestyle.cpp
  screens/ccategoryview.h
  screens/ccategoryview.cpp
  forms/ccategoryview.ui
)
# The connections between the pages and the MPD worker.
list(APPEND ZORVIK_SOURCES
  screens/pagewiring.h
  screens/pagewiring.cpp
)
