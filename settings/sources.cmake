# The settings menu: its list model and delegate, the page itself, and the
# language, software-update, about and shutdown pages.
list(APPEND ZORVIK_SOURCES
  settings/cmenulistmodel.h
  settings/cmenulistmodel.cpp
  settings/cmenudelegate.h
  settings/cmenudelegate.cpp
  settings/cmenu.h
  settings/cmenu.cpp
  settings/clanguage.h
  settings/clanguage.cpp
  settings/cabout.h
  settings/cabout.cpp
  settings/systemshutdown.h
  settings/systemshutdown.cpp
  settings/cshutdown.h
  settings/cshutdown.cpp
  settings/updatearchive.h
  settings/updatearchive.cpp
  settings/updatearchivereader.h
  settings/updatearchivereader.cpp
  settings/updatedialog.h
  settings/updatedialog.cpp
  settings/cupdate.h
  settings/cupdate.cpp
)
