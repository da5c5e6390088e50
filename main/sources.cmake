list(APPEND ZORVIK_SOURCES
  main/audiosettings.h
  main/audiosettings.cpp
  main/languageloader.h
  main/languageloader.cpp
  main/mainwindow.h
  main/mainwindow.cpp
  main/mainwindowremote.cpp
  forms/mainwindow.ui
  main/sigtermsaver.h
  main/sigtermsaver.cpp
)
