list(APPEND ZORVIK_SOURCES
  network/netinterface.h
  network/netinterface.cpp
  network/setnetwork.h
  network/setnetwork.cpp
)
