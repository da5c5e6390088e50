list(APPEND ZORVIK_SOURCES
  common/cexception.h
  common/cexception.cpp
  common/skin.h
  common/skin.cpp
)
