list(APPEND ZORVIK_SOURCES
  network/netinterface.h
  network/netinterface.cpp
  network/setnetwork.h
  network/setnetwork.cpp
  network/addresstext.h
  network/addresstext.cpp
  network/pidfileprocess.h
  network/pidfileprocess.cpp
  network/resolverfile.h
  network/resolverfile.cpp
  network/addresswatch.h
  network/addresswatch.cpp
  network/network.h
  network/network.cpp
)
