list(APPEND ZORVIK_SOURCES
  frontpanel/remoter.h
  frontpanel/remoter.cpp
  frontpanel/remotepage.h
  frontpanel/remoterouter.h
  frontpanel/remoterouter.cpp
  frontpanel/nowplayingremote.h
  frontpanel/nowplayingremote.cpp
  frontpanel/browserremote.h
  frontpanel/browserremote.cpp
  frontpanel/remotekeys.h
  frontpanel/keyboardremote.h
  frontpanel/keyboardremote.cpp
  frontpanel/settingsremote.h
  frontpanel/settingsremote.cpp
  frontpanel/shareremote.h
  frontpanel/shareremote.cpp
)
