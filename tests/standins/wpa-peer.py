#!/usr/bin/python3
"""Stand-in for wpa_supplicant's control socket, for what the wired driver
cannot give: scan rows, FAIL replies, slow and missing replies.

    wpa-peer.py SOCKET BEHAVIOUR.json LOG

Binds a UNIX datagram socket at SOCKET and answers each command as
wpa_supplicant does. Every command received is appended to LOG, one line
each (a line feed inside as \\n). BEHAVIOUR.json is read again for every
command, so a test changes it while the peer runs:
  "networks":  scan rows, each {"ssid": text (printf-escaped as
               wpa_supplicant shows it), "bssid", "freq", "level", "flags"};
               a row may leave out keys, and "raw" replaces the whole reply
  "stored":    networks already configured: [{"ssid": value as GET_NETWORK
               answers it, "priority": n}]
  "status":    the STATUS reply
  "fail":      command prefixes answered with "FAIL"
  "silent":    command prefixes never answered
  "delay_ms":  {prefix: ms} answered late
  "event_before_reply": an event text sent to the asking socket just before
               each reply (as "<3>TEXT")
  "forward":   the control socket of a real wpa_supplicant: every command
               but SCAN and BSS (and those answered by "fail" or "silent")
               goes there, from one socket per client, and all that comes
               back (replies and events) is passed on to that client
ADD_NETWORK numbers new networks after the stored ones. The peer ends when
its socket file is removed or on SIGTERM.
"""
import json
import os
import select
import socket
import sys
import time


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def starts(command, prefixes):
    return any(command.startswith(p) for p in prefixes)


def bss_reply(index, networks):
    if index >= len(networks):
        return ""
    row = networks[index]
    if "raw" in row:
        return row["raw"]
    lines = ["id=%d" % index]
    for key in ("bssid", "freq", "level", "flags", "ssid"):
        if key in row:
            lines.append("%s=%s" % (key, row[key]))
    return "\n".join(lines) + "\n"


class Peer:
    def __init__(self):
        self.added = 0

    def answer(self, command, behaviour):
        networks = behaviour.get("networks", [])
        stored = behaviour.get("stored", [])
        word = command.split(" ")
        if command == "PING":
            return "PONG\n"
        if command == "STATUS":
            return behaviour.get("status", "wpa_state=DISCONNECTED\n")
        if word[0] == "BSS" and len(word) == 2 and word[1].isdigit():
            return bss_reply(int(word[1]), networks)
        if command == "ADD_NETWORK":
            self.added += 1
            return "%d\n" % (len(stored) + self.added - 1)
        if command == "LIST_NETWORKS":
            rows = ["network id / ssid / bssid / flags"]
            rows += ["%d\t%s\tany\t" % (i, n.get("ssid", "")) for i, n in enumerate(stored)]
            return "\n".join(rows) + "\n"
        if word[0] == "GET_NETWORK" and len(word) == 3 and word[1].isdigit():
            index = int(word[1])
            if index < len(stored) and word[2] in stored[index]:
                return str(stored[index][word[2]])
            return "FAIL\n"
        return "OK\n"


class Upstreams:
    """One socket per client towards the real daemon."""

    def __init__(self):
        self.by_client = {}
        self.client_of = {}

    def send(self, target, client, data):
        up = self.by_client.get(client)
        if up is None:
            up = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
            local = "/tmp/wpa-peer-%d-%d" % (os.getpid(), len(self.by_client))
            if os.path.exists(local):
                os.unlink(local)
            up.bind(local)
            up.connect(target)
            self.by_client[client] = up
            self.client_of[up] = client
        up.send(data)

    def sockets(self):
        return list(self.client_of)


def log_command(log_path, command):
    with open(log_path, "a", encoding="utf-8", errors="surrogateescape") as log:
        log.write(command.replace("\n", "\\n") + "\n")


def serve(sock, peer, upstreams, data, sender, behaviour):
    command = data.decode("utf-8", "surrogateescape")
    if starts(command, behaviour.get("silent", [])):
        return
    for prefix, ms in behaviour.get("delay_ms", {}).items():
        if command.startswith(prefix):
            time.sleep(ms / 1000.0)
    forward = behaviour.get("forward")
    if starts(command, behaviour.get("fail", [])):
        reply = "FAIL\n"
    elif forward and not command.startswith(("SCAN", "BSS ")):
        upstreams.send(forward, sender, data)
        return
    else:
        reply = peer.answer(command, behaviour)
    event = behaviour.get("event_before_reply")
    if event:
        sock.sendto(("<3>" + event).encode(), sender)
    sock.sendto(reply.encode("utf-8", "surrogateescape"), sender)


def main():
    path, behaviour_path, log_path = sys.argv[1:4]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.unlink(path)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(path)
    peer = Peer()
    upstreams = Upstreams()
    while os.path.exists(path):
        ready, _, _ = select.select([sock] + upstreams.sockets(), [], [], 0.5)
        for r in ready:
            try:
                if r is sock:
                    data, sender = sock.recvfrom(4096)
                    log_command(log_path, data.decode("utf-8", "surrogateescape"))
                    serve(sock, peer, upstreams, data, sender, load(behaviour_path))
                else:
                    sock.sendto(r.recv(8192), upstreams.client_of[r])
            except OSError:
                pass


if __name__ == "__main__":
    main()
