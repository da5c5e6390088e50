include(engine/worker.cmake)
include(engine/control.cmake)
include(engine/upnp.cmake)
