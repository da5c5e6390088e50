# The now-playing page: the page and its form, the cover picture with the
# picture search, the seek slider's style and the page's text helpers.
list(APPEND ZORVIK_SOURCES
  screens/cplayui.h
  screens/cplayui.cpp
  screens/cplayuinetwork.cpp
  forms/cplayui.ui
  screens/coveritem.h
  screens/coveritem.cpp
  screens/sliderstyle.h
  screens/sliderstyle.cpp
  screens/nowplayingformat.h
  screens/nowplayingformat.cpp
  storage/csearchfile.h
  storage/csearchfile.cpp
)
