# The UPnP media renderer: our UPnP layer on libupnp (engine/upnp/) and the
# renderer with its bridge to Qt.
pkg_check_modules(UPNP REQUIRED IMPORTED_TARGET libupnp)

list(APPEND ZORVIK_SOURCES
  engine/upnp/npt_results.h
  engine/upnp/npt_reference.h
  engine/upnp/npt_string.h
  engine/upnp/npt_string.cpp
  engine/upnp/plt_xml.h
  engine/upnp/plt_xml.cpp
  engine/upnp/plt_didl.h
  engine/upnp/plt_didl.cpp
  engine/upnp/plt_servicedescriptions.h
  engine/upnp/plt_servicedescriptions.cpp
  engine/upnp/plt_service.h
  engine/upnp/plt_service.cpp
  engine/upnp/plt_action.h
  engine/upnp/plt_action.cpp
  engine/upnp/plt_lastchangemoderator.h
  engine/upnp/plt_lastchangemoderator.cpp
  engine/upnp/plt_devicedata.h
  engine/upnp/plt_devicedata.cpp
  engine/upnp/plt_devicehost.h
  engine/upnp/plt_devicehost.cpp
  engine/upnp/plt_mediarendererinterface.h
  engine/upnp/plt_mediarenderer.h
  engine/upnp/plt_mediarenderer.cpp
  engine/upnp/plt_upnp.h
  engine/upnp/plt_upnp.cpp
  engine/upnpbridge.h
  engine/upnpbridge.cpp
  engine/upnprenderer.h
  engine/upnprenderer.cpp
  engine/upnpengine.h
  engine/upnpengine.cpp
  engine/rendererhost.h
  engine/rendererhost.cpp
)

