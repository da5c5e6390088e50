list(APPEND ZORVIK_SOURCES
  common/newpushbutton.h
  common/newpushbutton.cpp
  common/newedit.h
  common/newedit.cpp
  common/clabel.h
  common/clabel.cpp
  common/messagebox.h
  common/messagebox.cpp
  common/pagestyle.h
  common/pagestyle.cpp
  common/waittips.h
  common/waittips.cpp
  common/widgetkeyboard.h
  common/widgetkeyboard.cpp
  forms/widgetkeyboard.ui
)
