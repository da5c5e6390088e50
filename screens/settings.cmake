# The settings menu: its list model and delegate, the page itself, and the
# language, software-update, about and shutdown pages.
list(APPEND ZORVIK_SOURCES
  screens/cmenulistmodel.h
  screens/cmenulistmodel.cpp
  screens/cmenudelegate.h
  screens/cmenudelegate.cpp
  screens/cmenu.h
  screens/cmenu.cpp
  screens/clanguage.h
  screens/clanguage.cpp
  screens/cabout.h
  screens/cabout.cpp
  screens/systemshutdown.h
  screens/systemshutdown.cpp
  screens/cshutdown.h
  screens/cshutdown.cpp
  screens/updatearchive.h
  screens/updatearchive.cpp
  screens/updatearchivereader.h
  screens/updatearchivereader.cpp
  screens/updatedialog.h
  screens/updatedialog.cpp
  screens/cupdate.h
  screens/cupdate.cpp
)
