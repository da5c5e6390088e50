list(APPEND ZORVIK_SOURCES
  engine/mpdstatus.h
  engine/song.h
  engine/song.cpp
  engine/directoryentry.h
  engine/mpdparse.h
  engine/mpdparse.cpp
  engine/enginetypes.h
  engine/enginetypes.cpp
  engine/cmpdcommunication.h
  engine/cmpdcommunication.cpp
)
