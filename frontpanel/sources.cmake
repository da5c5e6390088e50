list(APPEND ZORVIK_SOURCES
  frontpanel/remoter.h
  frontpanel/remoter.cpp
  frontpanel/mainwindowremote.cpp
  frontpanel/mainwindowbrowserremote.cpp
)
