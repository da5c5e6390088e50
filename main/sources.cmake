list(APPEND ZORVIK_SOURCES
  main/globals.h
  main/globals.cpp
  main/relaxedatomic.h
  main/audiosettings.h
  main/audiosettings.cpp
  main/frontpanelport.h
  main/frontpanelport.cpp
  main/languageloader.h
  main/languageloader.cpp
  main/mainwindow.h
  main/mainwindow.cpp
  forms/mainwindow.ui
  main/sigtermsaver.h
  main/sigtermsaver.cpp
)
