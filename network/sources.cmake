list(APPEND ZORVIK_SOURCES
  network/netinterface.h
  network/netinterface.cpp
  network/setnetwork.h
  network/setnetwork.cpp
  network/sharewatchdog.h
  network/sharewatchdog.cpp
  network/setnetworkico.h
  network/setnetworkico.cpp
)
