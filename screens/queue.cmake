# The play queue: its model and filter, the item delegate of the queue
# tables, the scrolling label of the current row and the queue page.
list(APPEND ZORVIK_SOURCES
  screens/ticker.h
  screens/ticker.cpp
  screens/playlisttablemodel.h
  screens/playlisttablemodel.cpp
  screens/playlisttableproxymodel.h
  screens/playlisttableproxymodel.cpp
  screens/cstyleditemdelegate.h
  screens/cstyleditemdelegate.cpp
  screens/cplaylist.h
  screens/cplaylist.cpp
  forms/cplaylist.ui
)
