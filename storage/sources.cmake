list(APPEND ZORVIK_SOURCES
  storage/cinotify.h
  storage/cinotify.cpp
  storage/cudeveventmonitor.h
  storage/cudeveventmonitor.cpp
  storage/diskname.h
  storage/diskname.cpp
  storage/satadisk.h
  storage/satadisk.cpp
  storage/usbdisk.h
  storage/usbdisk.cpp
)
