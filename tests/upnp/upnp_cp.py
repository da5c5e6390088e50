#!/usr/bin/python3
"""A UPnP control point for the renderer tests and the benchmark.

Runs inside the box sandbox. Discovery, descriptions, actions and events go
through GUPnP (GObject introspection), a real control point; malformed
requests go over plain HTTP. The renderer host, MPD and an HTTP server with
the sandbox's music are started here.

    upnp_cp.py acceptance BUILD_DIR
    upnp_cp.py stress BUILD_DIR
    upnp_cp.py bench BUILD_DIR      (see bench/upnp-bench.sh)
    upnp_cp.py announced SECONDS    (the running program's renderer answers)
    upnp_cp.py push TRACK           (push a track of the music to the program)
    upnp_cp.py inject TRACK         (push a URI with MPD commands after line feeds)
    upnp_cp.py actions TRACK        (call every listed action with valid arguments)
    upnp_cp.py moved NEW[,OLD] SECONDS  (the renderer is found at NEW, and no
                                    announcement or answer names OLD)
"""

import faulthandler
import functools
import http.client
import http.server
import io
import os
import random
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

import gi

gi.require_version("GUPnP", "1.6")
gi.require_version("GSSDP", "1.6")
from gi.repository import GLib, GObject, GSSDP, GUPnP  # noqa: E402

FRIENDLY_NAME = "Lurano by JKV QEL"
RENDERER_TYPE = "urn:schemas-upnp-org:device:MediaRenderer:1"
AVT = "urn:schemas-upnp-org:service:AVTransport:1"
CM = "urn:schemas-upnp-org:service:ConnectionManager:1"
RCS = "urn:schemas-upnp-org:service:RenderingControl:1"
BOX_ADDRESS = "192.168.77.2"
# The interface the control point listens and searches on: the box's wired
# one; a control point on a peer's side names the peer's interface.
CP_INTERFACE = os.environ.get("ZORVIK_CP_INTERFACE", "eth0")
HTTP_PORT = 8000
MUSIC = "/opt/media/Music/HDD1"
TRACK = "Sine Tones 44k/01 - A 440.flac"
OTHER_TRACK = "Sine Tones 44k/02 - E 660.flac"
METADATA = (
    '<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" '
    'xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
    '<item id="1" parentID="0" restricted="1"><dc:title>Tom &amp; "Jerry" \'s &lt;b&gt; 高山流水</dc:title>'
    '<upnp:class>object.item.audioItem.musicTrack</upnp:class>'
    '<res protocolInfo="http-get:*:audio/flac:*">http://x/a?b=1&amp;c=2</res></item></DIDL-Lite>'
)
NOT_IN_LASTCHANGE = {"RelativeTimePosition", "AbsoluteTimePosition", "RelativeCounterPosition",
                     "AbsoluteCounterPosition"}
DISCOVERY_TIMEOUT = 15.0
# Goal: MPD plays a pushed URL within this. A goal is a figure, printed with
# the check; the check waits GOAL_SLACK times as long, so that a busy
# machine does not fail it.
PLAY_GOAL = 1.0
GOAL_SLACK = 4
# A bound against a hang only.
STATE_TIMEOUT = 10.0
MAX_EVENTS_PER_SECOND = 5
STRESS_CLIENTS = 8
STRESS_REQUESTS = 1000
HUGE_BODY = 200 * 1024
HTTP_TIMEOUT = 10
SCPD = "{urn:schemas-upnp-org:service-1-0}"
# Valid values of every in-argument of the published actions (CurrentURI:
# the track pushed).
VALID_ARGUMENTS = {"InstanceID": "0", "Channel": "Master", "Speed": "1", "Unit": "REL_TIME", "Target": "0:00:01",
                   "CurrentURIMetaData": "", "NewPlayMode": "NORMAL", "DesiredVolume": "30", "DesiredMute": "0",
                   "PresetName": "FactoryDefaults", "ConnectionID": "0"}
STORED_PLAYLIST = "fav"
MAX_SUBSCRIBERS = 32
STUCK_SUBSCRIBERS = 40
# An action must answer well before the library's notify timeout (30 s),
# however many subscribers hang.
ACTION_BOUND = 1.0


class UPnPError(Exception):
    def __init__(self, code, text):
        super().__init__("UPnP error %s: %s" % (code, text))
        self.code = code


def url_of(track):
    return "http://%s:%d/%s" % (BOX_ADDRESS, HTTP_PORT, urllib.parse.quote(track))


# ---- the box side: MPD, the HTTP server, the renderer host ---------------------

def wait_until(predicate, timeout, step=0.01):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def mpd_up():
    return subprocess.run(["mpc", "-q", "status"], capture_output=True).returncode == 0


def ipv6_settled():
    # libupnp binds the interface's IPv6 link-local address too.
    return "tentative" not in run("ip", "-6", "addr", "show", "dev", "eth0")


class Box:
    def __init__(self, build_dir):
        self.build_dir = build_dir
        self.processes = []

    def start_services(self):
        assert wait_until(ipv6_settled, 10, 0.05), "eth0 keeps a tentative address"
        log = open("/run/mpd.log", "w")
        self.processes.append(subprocess.Popen(["/mpd/start_mpd.sh"], cwd="/mpd", stdout=log, stderr=log))
        handler = functools.partial(RangeHandler, directory=MUSIC)
        self.server = QuietServer((BOX_ADDRESS, HTTP_PORT), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        assert wait_until(mpd_up, 20, 0.05), "MPD did not start"
        assert wait_until(lambda: http_ok(url_of(TRACK)), 10, 0.05), "the HTTP server did not start"

    def start_host(self):
        host = subprocess.Popen([os.path.join(self.build_dir, "tests", "upnp-host")], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True, cwd=self.build_dir)
        line = host.stdout.readline().split()
        assert line[:1] == ["READY"], "the renderer host did not start"
        self.processes.append(host)
        return host, line[1]

    def command(self, host, command, answer):
        host.stdin.write(command + "\n")
        host.stdin.flush()
        assert host.stdout.readline().strip() == answer

    def quit_host(self, host):
        host.stdin.close()
        return host.wait(10)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


class RangeHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the music with byte ranges, so that MPD can seek in a stream."""

    def end_headers(self):
        self.send_header("Accept-Ranges", "bytes")
        super().end_headers()

    def send_head(self):
        wanted = self.headers.get("Range", "")
        if not wanted.startswith("bytes="):
            return super().send_head()
        try:
            data = open(self.translate_path(self.path), "rb").read()
            first, _, last = wanted[6:].partition("-")
            start = int(first)
            end = min(int(last) if last else len(data) - 1, len(data) - 1)
            if start > end:
                raise ValueError
        except (OSError, ValueError):
            self.send_error(416)
            return None
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(self.path))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))
        self.send_header("Content-Length", str(end - start + 1))
        self.end_headers()
        return io.BytesIO(data[start:end + 1])

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    """MPD drops streams it no longer needs: no trace for those."""

    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def http_ok(url):
    try:
        with urllib.request.urlopen(url, timeout=HTTP_TIMEOUT) as reply:
            return reply.status == 200
    except OSError:
        return False


def mpc_state():
    lines = run("mpc", "status").splitlines()
    for line in lines:
        for state in ("playing", "paused"):
            if line.startswith("[%s]" % state):
                return state
    return "stopped"


def mpc_elapsed():
    for line in run("mpc", "status").splitlines():
        if line.startswith("["):
            return int(line.split()[2].split("/")[0].split(":")[0]) * 60 + int(
                line.split()[2].split("/")[0].split(":")[1])
    return -1


def mpc_playlist():
    return run("mpc", "playlist", "-f", "%file%").splitlines()


# ---- the control point ----------------------------------------------------------

class ControlPoint:
    def __init__(self, device_type=RENDERER_TYPE):
        self.context = GUPnP.Context.new_full(CP_INTERFACE, None, 0, GSSDP.UDAVersion.VERSION_1_0)
        self.control = GUPnP.ControlPoint.new(self.context, device_type)
        self.devices = {}
        self.gone = set()
        self.control.connect("device-proxy-available", self._available)
        self.control.connect("device-proxy-unavailable", self._unavailable)
        self.control.set_active(True)
        self.events = []

    def _available(self, _control, device):
        self.devices[device.get_udn()] = device
        self.gone.discard(device.get_udn())

    def _unavailable(self, _control, device):
        self.devices.pop(device.get_udn(), None)
        self.gone.add(device.get_udn())

    def pump(self, seconds):
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            if not context.iteration(False):
                time.sleep(0.002)

    def pump_until(self, predicate, timeout):
        end = time.monotonic() + timeout
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            if predicate():
                return True
            if not context.iteration(False):
                time.sleep(0.002)
        return predicate()

    def find(self, name, timeout=DISCOVERY_TIMEOUT):
        def named():
            return [d for d in self.devices.values() if d.get_friendly_name() == name]
        self.pump_until(lambda: named(), timeout)
        found = named()
        return found[0] if found else None

    def rescan(self):
        self.control.set_active(False)
        self.control.set_active(True)

    def call(self, service, action, arguments=(), outputs=()):
        proxy_action = GUPnP.ServiceProxyAction.new_from_list(
            action, [name for name, _ in arguments], [str(value) for _, value in arguments])
        try:
            service.call_action(proxy_action, None)
            ok, values = proxy_action.get_result_list(list(outputs), [GObject.TYPE_STRING] * len(outputs))
        except GLib.Error as error:
            raise UPnPError(error.code, error.message) from None
        if not ok:
            raise UPnPError(-1, "no result")
        return dict(zip(outputs, values))

    def subscribe(self, service, variables):
        for variable in variables:
            service.add_notify(variable, GObject.TYPE_STRING, self._notified, service.get_service_type())
        service.set_subscribed(True)

    def _notified(self, _proxy, variable, value, service_type):
        self.events.append((time.monotonic(), service_type, variable, value))


def transport_info(cp, avt):
    return cp.call(avt, "GetTransportInfo", [("InstanceID", 0)],
                   ["CurrentTransportState", "CurrentTransportStatus", "CurrentSpeed"])


def media_info(cp, avt):
    return cp.call(avt, "GetMediaInfo", [("InstanceID", 0)],
                   ["NrTracks", "MediaDuration", "CurrentURI", "CurrentURIMetaData", "NextURI", "PlayMedium"])


def set_uri(cp, avt, url, metadata=METADATA):
    cp.call(avt, "SetAVTransportURI", [("InstanceID", 0), ("CurrentURI", url), ("CurrentURIMetaData", metadata)])


def transport_state(cp, avt):
    return transport_info(cp, avt)["CurrentTransportState"]


def wait_transport(cp, avt, state, timeout=STATE_TIMEOUT):
    return cp.pump_until(lambda: transport_state(cp, avt) == state, timeout)


def services_of(device):
    return device.get_service(AVT), device.get_service(CM), device.get_service(RCS)


# ---- acceptance -----------------------------------------------------------------

class Checks:
    def __init__(self):
        self.failures = 0

    def check(self, what, condition, detail=""):
        print(("ok - " if condition else "not ok - ") + what + ("" if condition else "  " + str(detail)))
        sys.stdout.flush()
        self.failures += 0 if condition else 1
        return condition

    def error(self, what, code, call):
        try:
            call()
        except UPnPError as error:
            return self.check(what, error.code == code, "got %s" % error.code)
        return self.check(what, False, "succeeded")


def parse_document(url):
    with urllib.request.urlopen(url, timeout=HTTP_TIMEOUT) as reply:
        return ET.fromstring(reply.read())


def check_descriptions(checks, device):
    root = parse_document(device.get_location())
    ns = {"d": "urn:schemas-upnp-org:device-1-0"}
    checks.check("device description parses, MediaRenderer:1",
                 root.findtext("d:device/d:deviceType", namespaces=ns) == RENDERER_TYPE)
    types = [s.findtext("d:serviceType", namespaces=ns) for s in root.iterfind(".//d:service", ns)]
    checks.check("three services", sorted(types) == sorted([AVT, CM, RCS]), types)
    for service in services_of(device):
        checks.check("service %s found" % service.get_service_type(), service is not None)
        scpd = parse_document(service.get_scpd_url())
        names = [a.findtext("{urn:schemas-upnp-org:service-1-0}name")
                 for a in scpd.iter("{urn:schemas-upnp-org:service-1-0}action")]
        checks.check("SCPD of %s parses (%d actions)" % (service.get_id(), len(names)), len(names) > 0)


def last_change_variables(events, service_type):
    """The variable names and values of each LastChange event of a service."""
    result = []
    for _, kind, variable, value in events:
        if kind != service_type or variable != "LastChange":
            continue
        try:
            root = ET.fromstring(value)
        except ET.ParseError:
            result.append(None)
            continue
        instance = root[0]
        result.append({child.tag.split("}")[1]: child.get("val") for child in instance})
    return result


def check_initial_events(checks, cp):
    cp.pump_until(lambda: len({e[1] for e in cp.events}) == 3, 5)
    avt = last_change_variables(cp.events, AVT)
    checks.check("AVTransport initial event holds the whole state",
                 avt and avt[0] is not None and {"TransportState", "AVTransportURI", "AVTransportURIMetaData",
                                                 "CurrentTrackDuration", "CurrentPlayMode"} <= set(avt[0])
                 and not (NOT_IN_LASTCHANGE & set(avt[0])), avt[:1])
    rcs = last_change_variables(cp.events, RCS)
    checks.check("RenderingControl initial event holds Volume and Mute",
                 rcs and rcs[0] is not None and {"Volume", "Mute"} <= set(rcs[0]), rcs[:1])
    cm = {e[2] for e in cp.events if e[1] == CM}
    checks.check("ConnectionManager initial event holds its three variables",
                 cm == {"SourceProtocolInfo", "SinkProtocolInfo", "CurrentConnectionIDs"}, cm)


def check_set_uri(checks, cp, avt):
    url = url_of(TRACK)
    started = time.monotonic()
    set_uri(cp, avt, url)
    first_state = transport_state(cp, avt)
    playing = wait_until(lambda: mpc_state() == "playing", PLAY_GOAL * GOAL_SLACK)
    elapsed = time.monotonic() - started
    checks.check("MPD plays the pushed URL (%.0f ms, goal %.0f ms)" % (elapsed * 1000, PLAY_GOAL * 1000),
                 playing)
    checks.check("the queue holds only the URL", mpc_playlist() == [url], mpc_playlist())
    info = media_info(cp, avt)
    checks.check("GetMediaInfo returns the URI unchanged", info["CurrentURI"] == url, info["CurrentURI"])
    checks.check("GetMediaInfo returns the metadata unchanged", info["CurrentURIMetaData"] == METADATA,
                 info["CurrentURIMetaData"])
    checks.check("GetMediaInfo: PlayMedium NETWORK", info["PlayMedium"] == "NETWORK", info["PlayMedium"])
    checks.check("TRANSITIONING (or already PLAYING) right after the push",
                 first_state in ("TRANSITIONING", "PLAYING"), first_state)
    checks.check("GetTransportInfo says PLAYING once MPD plays", wait_transport(cp, avt, "PLAYING"))
    # The duration arrives with the page's next status poll after playback starts.
    def position_info():
        return cp.call(avt, "GetPositionInfo", [("InstanceID", 0)], ["TrackURI", "TrackDuration", "TrackMetaData"])
    wait_until(lambda: position_info()["TrackDuration"] not in ("", "0:00:00", "0:00:00.000"), 3.0, 0.1)
    position = position_info()
    checks.check("GetPositionInfo has the track and its duration",
                 position["TrackURI"] == url and position["TrackDuration"] == "0:00:20.000"
                 and position["TrackMetaData"] == METADATA, position)
    cp.pump(0.5)
    metadata = [v.get("AVTransportURIMetaData") for v in last_change_variables(cp.events, AVT)
                if v and "AVTransportURIMetaData" in v]
    checks.check("LastChange carries the metadata unchanged", metadata and metadata[-1] == METADATA,
                 metadata[-1:])


def check_transport(checks, cp, avt):
    cp.call(avt, "Pause", [("InstanceID", 0)])
    checks.check("Pause pauses MPD", wait_until(lambda: mpc_state() == "paused", STATE_TIMEOUT))
    checks.check("TransportState PAUSED_PLAYBACK", wait_transport(cp, avt, "PAUSED_PLAYBACK"))
    cp.call(avt, "Pause", [("InstanceID", 0)])
    cp.pump(0.7)
    checks.check("Pause while paused leaves MPD paused", mpc_state() == "paused")
    cp.call(avt, "Play", [("InstanceID", 0), ("Speed", "1")])
    checks.check("Play resumes MPD", wait_until(lambda: mpc_state() == "playing", STATE_TIMEOUT))
    cp.call(avt, "Seek", [("InstanceID", 0), ("Unit", "REL_TIME"), ("Target", "0:00:12")])
    checks.check("Seek REL_TIME 0:00:12 moves MPD to 12 s",
                 wait_until(lambda: 12 <= mpc_elapsed() <= 14, STATE_TIMEOUT), mpc_elapsed())
    cp.call(avt, "Seek", [("InstanceID", 0), ("Unit", "rel_time"), ("Target", "0:00:01")])
    cp.pump(0.6)
    checks.check("Seek rel_time succeeds and does nothing", mpc_elapsed() >= 12, mpc_elapsed())
    cp.call(avt, "Stop", [("InstanceID", 0)])
    checks.check("Stop stops MPD", wait_until(lambda: mpc_state() == "stopped", STATE_TIMEOUT))
    checks.check("TransportState STOPPED", wait_transport(cp, avt, "STOPPED"))


def snapshot(cp, avt, rcs):
    volume = cp.call(rcs, "GetVolume", [("InstanceID", 0), ("Channel", "Master")], ["CurrentVolume"])
    return media_info(cp, avt), transport_info(cp, avt)["CurrentTransportState"], volume, mpc_playlist(), \
        mpc_state()


def check_errors(checks, cp, avt, cm, rcs):
    set_uri(cp, avt, url_of(OTHER_TRACK))
    wait_until(lambda: mpc_state() == "playing", STATE_TIMEOUT)
    cp.pump_until(lambda: transport_state(cp, avt) == "PLAYING", STATE_TIMEOUT)
    before = snapshot(cp, avt, rcs)
    checks.error("unknown action: 401", 401, lambda: cp.call(avt, "Rewind", [("InstanceID", 0)]))
    checks.error("SetAVTransportURI without metadata: 402", 402, lambda: cp.call(
        avt, "SetAVTransportURI", [("InstanceID", 0), ("CurrentURI", url_of(TRACK))]))
    checks.error("Seek without Target: 402", 402, lambda: cp.call(avt, "Seek", [("InstanceID", 0),
                                                                                  ("Unit", "REL_TIME")]))
    checks.error("Seek with an unknown unit: 402", 402, lambda: cp.call(
        avt, "Seek", [("InstanceID", 0), ("Unit", "BACKWARDS"), ("Target", "0:00:01")]))
    checks.error("SetVolume not a number: 402", 402, lambda: cp.call(
        rcs, "SetVolume", [("InstanceID", 0), ("Channel", "Master"), ("DesiredVolume", "loud")]))
    checks.error("SetVolume 101: 402", 402, lambda: cp.call(
        rcs, "SetVolume", [("InstanceID", 0), ("Channel", "Master"), ("DesiredVolume", "101")]))
    checks.error("AVTransport InstanceID 1: 718", 718, lambda: cp.call(avt, "Play", [("InstanceID", 1),
                                                                                       ("Speed", "1")]))
    checks.error("SetAVTransportURI InstanceID 2: 718", 718, lambda: cp.call(
        avt, "SetAVTransportURI", [("InstanceID", 2), ("CurrentURI", url_of(TRACK)), ("CurrentURIMetaData", "")]))
    checks.error("RenderingControl InstanceID 1: 702", 702, lambda: cp.call(
        rcs, "GetVolume", [("InstanceID", 1), ("Channel", "Master")], ["CurrentVolume"]))
    checks.error("Seek to a target that is no time stamp: 711", 711, lambda: cp.call(
        avt, "Seek", [("InstanceID", 0), ("Unit", "REL_TIME"), ("Target", "soon")]))
    checks.error("Play at speed 2: 717", 717, lambda: cp.call(avt, "Play", [("InstanceID", 0), ("Speed", "2")]))
    checks.error("GetVolume of channel LF: 402", 402, lambda: cp.call(
        rcs, "GetVolume", [("InstanceID", 0), ("Channel", "LF")], ["CurrentVolume"]))
    checks.error("GetCurrentConnectionInfo of connection 3: 706", 706, lambda: cp.call(
        cm, "GetCurrentConnectionInfo", [("ConnectionID", 3)], ["Status"]))
    for action in ("Next", "Previous"):
        cp.call(avt, action, [("InstanceID", 0)])
    cp.call(rcs, "SetMute", [("InstanceID", 0), ("Channel", "Master"), ("DesiredMute", "1")])
    cp.call(rcs, "SetVolume", [("InstanceID", 0), ("Channel", "Master"), ("DesiredVolume", "35")])
    cp.pump(0.7)
    after = snapshot(cp, avt, rcs)
    checks.check("errors, Next, Previous, SetMute and SetVolume change nothing", before == after,
                 (before, after))


def check_queries(checks, cp, avt, cm, rcs):
    settings = cp.call(avt, "GetTransportSettings", [("InstanceID", 0)], ["PlayMode", "RecQualityMode"])
    checks.check("GetTransportSettings", settings == {"PlayMode": "NORMAL", "RecQualityMode": "NOT_IMPLEMENTED"},
                 settings)
    caps = cp.call(avt, "GetDeviceCapabilities", [("InstanceID", 0)], ["PlayMedia", "RecMedia"])
    checks.check("GetDeviceCapabilities", "NETWORK" in caps["PlayMedia"], caps)
    actions = cp.call(avt, "GetCurrentTransportActions", [("InstanceID", 0)], ["Actions"])
    checks.check("GetCurrentTransportActions", "Play" in actions["Actions"], actions)
    mute = cp.call(rcs, "GetMute", [("InstanceID", 0), ("Channel", "Master")], ["CurrentMute"])
    checks.check("GetMute", mute["CurrentMute"] == "0", mute)
    protocols = cp.call(cm, "GetProtocolInfo", [], ["Source", "Sink"])
    sink = protocols["Sink"].split(",")
    wanted = ["audio/flac", "audio/wav", "audio/x-aiff", "audio/mpeg", "audio/mp4", "audio/ogg", "audio/opus",
              "audio/L16", "audio/x-dsf"]
    checks.check("SinkProtocolInfo lists the types MPD plays",
                 all(any(":%s" % mime in entry for entry in sink) for mime in wanted), sink)
    ids = cp.call(cm, "GetCurrentConnectionIDs", [], ["ConnectionIDs"])
    checks.check("GetCurrentConnectionIDs", ids["ConnectionIDs"] == "0", ids)
    info = cp.call(cm, "GetCurrentConnectionInfo", [("ConnectionID", 0)], ["Direction", "Status", "RcsID"])
    checks.check("GetCurrentConnectionInfo", info == {"Direction": "Input", "Status": "OK", "RcsID": "0"}, info)


def check_event_rate(checks, cp, avt):
    cp.events.clear()
    started = time.monotonic()
    for n in range(25):
        cp.call(avt, "SetAVTransportURI", [("InstanceID", 0), ("CurrentURI", url_of(TRACK)),
                                          ("CurrentURIMetaData", "<x n=\"%d\">&amp;</x>" % n)])
    cp.pump(1.5)
    times = [t for t, kind, variable, _ in cp.events if kind == AVT and variable == "LastChange"]
    parsed = last_change_variables(cp.events, AVT)
    checks.check("LastChange events are well-formed (%d events)" % len(parsed),
                 parsed and all(v is not None for v in parsed))
    checks.check("no position or counter variable in LastChange",
                 all(not (NOT_IN_LASTCHANGE & set(v)) for v in parsed if v))
    # The control point takes events in only while it pumps its loop, not
    # during its own calls: events sent apart may be taken in together, so
    # a count per second of arrival would fail a renderer that kept to the
    # rate. Every event was sent between the first call and its arrival:
    # at most the first one at once and one a fifth of a second after it
    # (the moderator's own test checks the spacing at the sender).
    gaps = [b - a for a, b in zip(times, times[1:])]
    span = times[-1] - started if times else 0.0
    allowed = 1 + int(span * MAX_EVENTS_PER_SECOND) if times else 0
    checks.check("at most %d LastChange events per second (%d in %.2f s)"
                 % (MAX_EVENTS_PER_SECOND, len(times), span), len(times) <= allowed, gaps)
    last = [v.get("CurrentTrackMetaData") for v in parsed if v and "CurrentTrackMetaData" in v]
    checks.check("the last change arrives", last and last[-1] == '<x n="24">&amp;</x>', last[-1:])


def check_engine_switch(checks, box, host, cp, uuid):
    box.command(host, "start", "started")
    checks.check("a second Start leaves the renderer answering", http_ok(cp.devices["uuid:" + uuid].get_location()))
    location = cp.devices["uuid:" + uuid].get_location()
    box.command(host, "stop", "stopped")
    checks.check("Stop withdraws the renderer (byebye)", cp.pump_until(lambda: "uuid:" + uuid in cp.gone, 5))
    checks.check("Stop: the description no longer answers", not http_ok(location))
    box.command(host, "stop", "stopped")
    box.command(host, "start", "started")
    cp.rescan()
    checks.check("Start announces it again", cp.find(FRIENDLY_NAME) is not None)


def listed_actions(service):
    """(name, in-argument names, out-argument names) of each action of the SCPD."""
    scpd = parse_document(service.get_scpd_url())
    for action in scpd.iter(SCPD + "action"):
        arguments = [(a.findtext(SCPD + "name"), a.findtext(SCPD + "direction"))
                     for a in action.iter(SCPD + "argument")]
        yield (action.findtext(SCPD + "name"), [n for n, d in arguments if d == "in"],
               [n for n, d in arguments if d == "out"])


def call_every_action(cp, device, track_url):
    """Each listed action called with valid arguments: {name: 0 or the error code}."""
    valid = dict(VALID_ARGUMENTS, CurrentURI=track_url)
    answers = {}
    for service in services_of(device):
        for name, inputs, outputs in listed_actions(service):
            try:
                cp.call(service, name, [(n, valid[n]) for n in inputs], outputs)
                answers[name] = 0
            except KeyError as missing:
                answers[name] = "no valid value for %s" % missing
            except UPnPError as error:
                answers[name] = error.code
    return answers


def check_every_action(checks, cp, device, track_url):
    answers = call_every_action(cp, device, track_url)
    checks.check("no listed action answers 501 (%d actions)" % len(answers),
                 answers and all(code != 501 for code in answers.values()), answers)
    checks.check("every listed action succeeds with valid arguments",
                 all(code == 0 for code in answers.values()),
                 {n: c for n, c in answers.items() if c != 0})


def stored_playlists():
    return run("mpc", "lsplaylists").split()


def make_stored_playlist(track):
    subprocess.run(["mpc", "-q", "rm", STORED_PLAYLIST], capture_output=True)
    subprocess.run(["mpc", "-q", "clear"], check=True)
    subprocess.run(["mpc", "-q", "add", "Music/HDD1/" + track], check=True)
    subprocess.run(["mpc", "-q", "save", STORED_PLAYLIST], check=True)


def injection_refused(checks, cp, avt, url):
    """A URI with line feeds and MPD commands after them, through GUPnP and
    as the raw SOAP text &#10;: refused with 402; the stored playlist, MPD's
    queue and the renderer's URI stay as they were."""
    queue, uri = mpc_playlist(), media_info(cp, avt)["CurrentURI"]
    checks.error("CurrentURI with line feeds: 402", 402,
                 lambda: set_uri(cp, avt, url + "\nrm %s\nclear\n" % STORED_PLAYLIST))
    checks.error("CurrentURI with a carriage return: 402", 402,
                 lambda: set_uri(cp, avt, url + "\rclear"))
    location = urllib.parse.urlparse(avt.get_control_url())
    body = soap_body(AVT, "SetAVTransportURI", [("InstanceID", "0"), (
        "CurrentURI", "x&#10;rm %s&#10;clear&#10;" % STORED_PLAYLIST), ("CurrentURIMetaData", "")])
    checks.check("raw SOAP CurrentURI x&#10;rm fav&#10;: refused",
                 send_raw(location.hostname, location.port, location.path, AVT, "SetAVTransportURI", body) == 500)
    checks.check("the stored playlist is still there", STORED_PLAYLIST in stored_playlists(), stored_playlists())
    checks.check("MPD's queue is unchanged", mpc_playlist() == queue, (queue, mpc_playlist()))
    checks.check("the renderer's URI is unchanged", media_info(cp, avt)["CurrentURI"] == uri)


def subscribe_raw(service, callback):
    """A SUBSCRIBE of its own (not GUPnP's): (HTTP status, SID)."""
    location = urllib.parse.urlparse(service.get_event_subscription_url())
    connection = http.client.HTTPConnection(location.hostname, location.port, timeout=HTTP_TIMEOUT)
    try:
        connection.putrequest("SUBSCRIBE", location.path, skip_accept_encoding=True)
        connection.putheader("CALLBACK", "<%s>" % callback)
        connection.putheader("NT", "upnp:event")
        connection.putheader("TIMEOUT", "Second-300")
        connection.endheaders()
        reply = connection.getresponse()
        reply.read()
        return reply.status, reply.getheader("SID")
    finally:
        connection.close()


def unsubscribe_raw(service, sid):
    location = urllib.parse.urlparse(service.get_event_subscription_url())
    connection = http.client.HTTPConnection(location.hostname, location.port, timeout=HTTP_TIMEOUT)
    try:
        connection.putrequest("UNSUBSCRIBE", location.path, skip_accept_encoding=True)
        connection.putheader("SID", sid)
        connection.endheaders()
        connection.getresponse().read()
    finally:
        connection.close()


def slowest_action(cp, avt, url, rounds=10):
    slowest = 0.0
    for n in range(rounds):
        started = time.monotonic()
        cp.call(avt, "SetAVTransportURI", [("InstanceID", 0), ("CurrentURI", url),
                                          ("CurrentURIMetaData", "<x n=\"%d\"/>" % n)])
        transport_info(cp, avt)
        slowest = max(slowest, time.monotonic() - started)
    return slowest


def check_stuck_subscribers(checks, cp, avt, url):
    """40 SUBSCRIBEs whose callback address takes connections and never
    answers: the library keeps 32 subscribers a service (the control point
    holds one already), refuses the rest, and actions answer as before."""
    before = slowest_action(cp, avt, url)
    sink = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sink.bind((BOX_ADDRESS, 0))
    sink.listen(1)  # never accepted: the events hang until the library gives up
    callback = "http://%s:%d/event" % (BOX_ADDRESS, sink.getsockname()[1])
    answers = [subscribe_raw(avt, callback) for _ in range(STUCK_SUBSCRIBERS)]
    statuses = [status for status, _ in answers]
    kept = MAX_SUBSCRIBERS - 1
    try:
        checks.check("SUBSCRIBEs up to the 32nd subscriber are taken", statuses[:kept] == [200] * kept, statuses)
        checks.check("the 33rd SUBSCRIBE and later are refused", all(s != 200 for s in statuses[kept:]), statuses)
        during = slowest_action(cp, avt, url)
        checks.check("hanging subscribers do not slow actions (slowest %.0f ms, before %.0f ms)"
                     % (during * 1000, before * 1000), during < ACTION_BOUND)
    finally:
        sink.close()
        for status, sid in answers:
            if status == 200 and sid:
                unsubscribe_raw(avt, sid)


def acceptance(build_dir):
    checks = Checks()
    box = Box(build_dir)
    try:
        box.start_services()
        host, uuid = box.start_host()
        cp = ControlPoint()
        device = cp.find(FRIENDLY_NAME)
        if not checks.check("a GUPnP control point finds \"%s\"" % FRIENDLY_NAME, device is not None):
            return 1
        checks.check("the device's UDN is the host's new UUID", device.get_udn() == "uuid:" + uuid)
        check_descriptions(checks, device)
        avt, cm, rcs = services_of(device)
        cp.subscribe(avt, ["LastChange"])
        cp.subscribe(rcs, ["LastChange"])
        cp.subscribe(cm, ["SourceProtocolInfo", "SinkProtocolInfo", "CurrentConnectionIDs"])
        check_initial_events(checks, cp)
        checks.check("STOPPED before anything was pushed", wait_transport(cp, avt, "STOPPED"))
        check_queries(checks, cp, avt, cm, rcs)
        check_set_uri(checks, cp, avt)
        check_transport(checks, cp, avt)
        check_errors(checks, cp, avt, cm, rcs)
        check_event_rate(checks, cp, avt)
        make_stored_playlist(TRACK)
        injection_refused(checks, cp, avt, url_of(TRACK))
        check_every_action(checks, cp, device, url_of(TRACK))
        check_stuck_subscribers(checks, cp, avt, url_of(TRACK))
        check_engine_switch(checks, box, host, cp, uuid)
        checks.check("the host ends cleanly", box.quit_host(host) == 0)
        _, second = box.start_host()
        checks.check("a new UUID at the next start", second != uuid, (uuid, second))
    finally:
        box.stop()
    print("%d failed" % checks.failures)
    return 1 if checks.failures else 0


# ---- stress ------------------------------------------------------------------

def soap_body(service_type, action, arguments):
    inner = "".join("<%s>%s</%s>" % (name, value, name) for name, value in arguments)
    return ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
            '<u:%s xmlns:u="%s">%s</u:%s></s:Body></s:Envelope>' % (action, service_type, inner, action))


def stress_request(rng, urls):
    """One request of the mix: (service, action header, body)."""
    kind = rng.randrange(100)
    avt_zero = [("InstanceID", "0")]
    if kind < 30:
        return AVT, "GetTransportInfo", soap_body(AVT, "GetTransportInfo", avt_zero)
    if kind < 50:
        return AVT, "GetPositionInfo", soap_body(AVT, "GetPositionInfo", avt_zero)
    if kind < 60:
        return RCS, "GetVolume", soap_body(RCS, "GetVolume", avt_zero + [("Channel", "Master")])
    if kind < 65:
        return AVT, "GetMediaInfo", soap_body(AVT, "GetMediaInfo", avt_zero)
    if kind < 68:
        return AVT, "Seek", soap_body(AVT, "Seek", avt_zero + [("Unit", "REL_TIME"), ("Target", "0:00:05")])
    if kind < 70:
        return AVT, "SetAVTransportURI", soap_body(AVT, "SetAVTransportURI", avt_zero + [
            ("CurrentURI", urls[rng.randrange(len(urls))]), ("CurrentURIMetaData", "&lt;x&gt;&amp;中")])
    if kind < 76:
        return AVT, "GetTransportInfo", soap_body(AVT, "GetTransportInfo", avt_zero)[:rng.randrange(20, 200)]
    if kind < 82:
        return AVT, "Seek", soap_body(AVT, "Seek", avt_zero)
    if kind < 86:
        return AVT, "Fly", soap_body(AVT, "Fly", avt_zero)
    if kind < 90:
        return AVT, "GetTransportInfo", soap_body(AVT, "GetTransportInfo", [("InstanceID", "7")])
    if kind < 94:
        return AVT, "SetAVTransportURI", soap_body(AVT, "SetAVTransportURI", avt_zero + [
            ("CurrentURI", "x" * HUGE_BODY), ("CurrentURIMetaData", "")])
    if kind < 97:
        return AVT, "GetTransportInfo", "<<<&&&" + "\x00\xff" * rng.randrange(1, 50)
    return RCS, "SetVolume", soap_body(RCS, "SetVolume", avt_zero + [("Channel", "Master"),
                                                                      ("DesiredVolume", "<b>")])


def send_raw(host, port, path, service_type, action, body):
    connection = http.client.HTTPConnection(host, port, timeout=HTTP_TIMEOUT)
    try:
        data = body.encode("utf-8", "surrogateescape")
        connection.putrequest("POST", path)
        connection.putheader("Content-Type", 'text/xml; charset="utf-8"')
        connection.putheader("SOAPACTION", '"%s#%s"' % (service_type, action))
        connection.putheader("Content-Length", str(len(data)))
        connection.endheaders()
        try:
            connection.send(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # a refused huge body: the answer is still read below
        reply = connection.getresponse()
        reply.read()
        return reply.status
    finally:
        connection.close()


def stress_client(seed, controls, urls, results):
    rng = random.Random(seed)
    answered = 0
    failures = []
    for _ in range(STRESS_REQUESTS):
        service, action, body = stress_request(rng, urls)
        host, port, path = controls[service]
        try:
            send_raw(host, port, path, service, action, body)
            answered += 1
        except OSError as error:
            failures.append("%s: %s" % (action, error))
    results[seed] = (answered, failures)


def stress(build_dir):
    checks = Checks()
    box = Box(build_dir)
    try:
        box.start_services()
        host, _ = box.start_host()
        cp = ControlPoint()
        device = cp.find(FRIENDLY_NAME)
        if not checks.check("the renderer is found", device is not None):
            return 1
        controls = {}
        for service in services_of(device):
            parts = urllib.parse.urlsplit(service.get_control_url())
            controls[service.get_service_type()] = (parts.hostname, parts.port, parts.path)
        urls = [url_of(TRACK), url_of(OTHER_TRACK)]
        results = {}
        threads = [threading.Thread(target=stress_client, args=(seed, controls, urls, results))
                   for seed in range(STRESS_CLIENTS)]
        started = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        seconds = time.monotonic() - started
        answered = sum(r[0] for r in results.values())
        failures = [f for r in results.values() for f in r[1]]
        checks.check("%d of %d requests answered in %.1f s" % (answered, STRESS_CLIENTS * STRESS_REQUESTS, seconds),
                     answered == STRESS_CLIENTS * STRESS_REQUESTS, failures[:5])
        checks.check("the renderer process is alive", host.poll() is None)
        avt, _, _ = services_of(device)
        set_uri(cp, avt, url_of(TRACK))
        checks.check("the renderer still plays a pushed URL",
                     wait_until(lambda: mpc_state() == "playing" and mpc_playlist() == [url_of(TRACK)],
                                STATE_TIMEOUT))
        checks.check("and still answers GetMediaInfo",
                     media_info(cp, avt)["CurrentURIMetaData"] == METADATA)
        checks.check("the host ends cleanly", box.quit_host(host) == 0)
    finally:
        box.stop()
    print("%d failed" % checks.failures)
    return 1 if checks.failures else 0


# ---- benchmark ---------------------------------------------------------------

BENCH_ROUNDS = 300


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def round_trips(cp, service, action, arguments, outputs):
    """Median and 95th percentile in ms; None when the renderer failed."""
    times = []
    for _ in range(BENCH_ROUNDS):
        started = time.perf_counter()
        try:
            cp.call(service, action, arguments, outputs)
        except UPnPError as error:
            print("# %s failed: %s" % (action, error))
            return None
        times.append((time.perf_counter() - started) * 1000)
    return statistics.median(times), percentile(times, 0.95)


def bench_renderer(cp, name, play_after_set, is_playing):
    device = cp.find(name)
    assert device is not None, "%s not found" % name
    avt = device.get_service(AVT)
    set_uri(cp, avt, url_of(TRACK))
    if play_after_set:
        cp.call(avt, "Play", [("InstanceID", 0), ("Speed", "1")])
    if not wait_until(is_playing, 5):
        print("# %s does not play the stream" % name)
    rows = {
        "GetTransportInfo": round_trips(cp, avt, "GetTransportInfo", [("InstanceID", 0)],
                                        ["CurrentTransportState"]),
        "GetPositionInfo": round_trips(cp, avt, "GetPositionInfo", [("InstanceID", 0)], ["RelTime"]),
    }
    # Before Seek: gmediarender 0.1 with a fake sink ends on a Seek.
    starts = start_times(cp, avt, play_after_set, is_playing)
    rows["Seek"] = round_trips(cp, avt, "Seek", [("InstanceID", 0), ("Unit", "REL_TIME"), ("Target", "0:00:05")],
                               [])
    rows["SetAVTransportURI to playing"] = starts
    return rows


def start_times(cp, avt, play_after_set, is_playing):
    """Median and largest time from SetAVTransportURI to playing, in ms."""
    starts = []
    try:
        for _ in range(5):
            cp.call(avt, "Stop", [("InstanceID", 0)])
            wait_until(lambda: not is_playing(), 5)
            started = time.perf_counter()
            set_uri(cp, avt, url_of(TRACK))
            if play_after_set:
                cp.call(avt, "Play", [("InstanceID", 0), ("Speed", "1")])
            if not wait_until(is_playing, 5, 0.002):
                return None
            starts.append((time.perf_counter() - started) * 1000)
    except UPnPError as error:
        print("# SetAVTransportURI to playing failed: %s" % error)
        return None
    return statistics.median(starts), max(starts)


def gmediarender_playing(cp):
    device = cp.find("gmediarender-bench", 0)
    return device is not None and transport_state(cp, device.get_service(AVT)) == "PLAYING"


def bench(build_dir):
    box = Box(build_dir)
    results = {}
    try:
        box.start_services()
        host, _ = box.start_host()
        cp = ControlPoint()
        results["zorvik"] = bench_renderer(cp, FRIENDLY_NAME, False, lambda: mpc_state() == "playing")
        box.quit_host(host)
        gmr = subprocess.Popen(["gmediarender", "-I", "eth0", "-f", "gmediarender-bench",
                                "--gstout-audiosink=fakesink"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        box.processes.append(gmr)
        cp2 = ControlPoint()
        try:
            results["gmediarender"] = bench_renderer(cp2, "gmediarender-bench", True,
                                                     lambda: gmediarender_playing(cp2))
        except (AssertionError, UPnPError) as error:
            print("# gmediarender: %s" % error)
    finally:
        box.stop()
    print("%-30s %28s %28s" % ("round trip (ms)", "zorvik median / p95", "gmediarender median / p95"))
    for row in results["zorvik"]:
        cells = []
        for renderer in ("zorvik", "gmediarender"):
            value = results.get(renderer, {}).get(row)
            cells.append("%15.2f / %8.2f" % value if value else "%26s" % "failed")
        label = row if row != "SetAVTransportURI to playing" else "SetAVTransportURI->playing (median / max)"
        print("%-30s %s %s" % (label, cells[0], cells[1]))
    return 0


def announced(seconds):
    """Exit 0 when a renderer named FRIENDLY_NAME answers within SECONDS."""
    cp = ControlPoint()
    found = cp.find(FRIENDLY_NAME, float(seconds)) is not None
    print("found" if found else "not found")
    return 0 if found else 1


def location_host(location):
    return urllib.parse.urlparse(location).hostname


def moved(addresses, seconds):
    """Exit 0 when, within SECONDS, a fresh control point finds the renderer
    at the address NEW, and no SSDP message it saw meanwhile names OLD."""
    new, _, old = addresses.partition(",")
    seen = []
    cp = ControlPoint()
    browser = GSSDP.ResourceBrowser.new(cp.context, RENDERER_TYPE)
    browser.connect("resource-available", lambda _b, _usn, locations: seen.extend(locations))
    browser.set_active(True)

    def found_at_new():
        return any(d.get_friendly_name() == FRIENDLY_NAME and location_host(d.get_location()) == new
                   for d in cp.devices.values())
    found = cp.pump_until(found_at_new, float(seconds))
    stale = [loc for loc in seen if old and location_host(loc) == old]
    print("found at %s" % new if found else "not found at %s" % new)
    print("locations seen: %s" % " ".join(sorted(set(seen))))
    return 0 if found and not stale else 1


def push(track):
    """The whole program as renderer: push TRACK (relative to the music,
    served here over HTTP), then it plays and GetPositionInfo follows."""
    server = QuietServer((BOX_ADDRESS, HTTP_PORT), functools.partial(RangeHandler, directory=MUSIC))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = url_of(track)
    cp = ControlPoint()
    device = cp.find(FRIENDLY_NAME)
    if device is None:
        print("not ok - renderer not found")
        return 1
    avt = device.get_service(AVT)
    set_uri(cp, avt, url)
    cp.call(avt, "Play", [("InstanceID", 0), ("Speed", "1")])
    playing = wait_until(lambda: mpc_state() == "playing", 3.0)
    print(("ok" if playing else "not ok") + " - MPD plays the pushed URL")
    print(("ok" if mpc_playlist() == [url] else "not ok") + " - the queue holds only the URL")

    def rel_seconds():
        value = cp.call(avt, "GetPositionInfo", [("InstanceID", 0)], ["RelTime"])["RelTime"]
        hours, minutes, seconds = value.split(":")
        return int(hours) * 3600 + int(minutes) * 60 + float(seconds)
    follows = wait_until(lambda: rel_seconds() >= 2, 6.0, 0.2)
    print(("ok" if follows else "not ok") + " - GetPositionInfo follows playback")
    state = transport_state(cp, avt)
    print(("ok" if state == "PLAYING" else "not ok") + " - GetTransportInfo says PLAYING (%s)" % state)
    return 0 if playing and follows and state == "PLAYING" else 1


def found_renderer():
    server = QuietServer((BOX_ADDRESS, HTTP_PORT), functools.partial(RangeHandler, directory=MUSIC))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    cp = ControlPoint()
    return cp, cp.find(FRIENDLY_NAME)


def inject(track):
    """The whole program as renderer: a stored playlist and a queue are made,
    then a URI with line feeds and MPD commands after them is pushed."""
    cp, device = found_renderer()
    if device is None:
        print("not ok - renderer not found")
        return 1
    make_stored_playlist(track)
    checks = Checks()
    injection_refused(checks, cp, device.get_service(AVT), url_of(track))
    return 1 if checks.failures else 0


def actions(track):
    """The whole program as renderer: every listed action, valid arguments."""
    cp, device = found_renderer()
    if device is None:
        print("not ok - renderer not found")
        return 1
    checks = Checks()
    check_every_action(checks, cp, device, url_of(track))
    return 1 if checks.failures else 0


def main():
    faulthandler.register(signal.SIGUSR1)  # a hung run can be asked where it stands
    modes = {"acceptance": acceptance, "stress": stress, "bench": bench, "announced": announced, "push": push,
             "inject": inject, "actions": actions, "moved": moved}
    arguments = 3 if len(sys.argv) > 1 and sys.argv[1] == "moved" else 2
    if len(sys.argv) != arguments + 1 or sys.argv[1] not in modes:
        print(__doc__, file=sys.stderr)
        return 2
    return modes[sys.argv[1]](*sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
