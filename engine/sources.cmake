include(engine/worker.cmake)
include(engine/control.cmake)
