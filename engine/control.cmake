list(APPEND ZORVIK_SOURCES
  engine/cmpdidleloop.h
  engine/cmpdidleloop.cpp
  engine/cmpdstart.h
  engine/cmpdstart.cpp
  engine/audiooutput.h
  engine/audiooutput.cpp
  engine/outputselector.h
  engine/outputselector.cpp
  engine/cdlnamanager.h
  engine/cdlnamanager.cpp
)
