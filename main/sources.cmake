list(APPEND ZORVIK_SOURCES
  main/globals.h
  main/globals.cpp
)
