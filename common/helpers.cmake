list(APPEND ZORVIK_SOURCES
  common/cexception.h
  common/cexception.cpp
  common/skin.h
  common/skin.cpp
  common/ccommon.h
  common/ccommon.cpp
  common/callcommand.h
  common/callcommand.cpp
  common/childprocess.h
  common/childprocess.cpp
  common/childqprocess.h
  common/childqprocess.cpp
  common/threadending.h
  common/threadending.cpp
)
