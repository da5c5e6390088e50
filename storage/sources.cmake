list(APPEND ZORVIK_SOURCES
  storage/cinotify.h
  storage/cinotify.cpp
)
