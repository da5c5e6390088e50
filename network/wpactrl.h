#pragma once

// Client of wpa_supplicant's control interface: one UNIX datagram socket per
// handle, bound to a file of its own and connected to the daemon's socket
// (e.g. /var/run/wpa_supplicant/wlan0). The operations carry the names and
// results of wpa_supplicant's own client library, with a reply limit of
// kWpaReplyTimeoutMs instead of its 10 s.
//
// A reply and an unsolicited event both arrive as a datagram on the same
// socket; an event begins with "<N>" (its priority), a reply never does.

#include <cstddef>

struct wpa_ctrl;

// How long wpa_ctrl_request waits for its reply.
extern const int kWpaReplyTimeoutMs;

// A handle connected to the control socket at ctrlPath, or null (no such
// socket, nobody bound to it, no local socket).
wpa_ctrl* wpa_ctrl_open(const char* ctrlPath);
// Closes the socket, removes its file and frees the handle; null is allowed.
void wpa_ctrl_close(wpa_ctrl* ctrl);

// Sends cmd and waits at most kWpaReplyTimeoutMs for its reply. Datagrams
// that were waiting before the command went out (late replies of earlier
// commands) are dropped first; events that arrive meanwhile are handed to
// msgCb (when given) and never taken for the reply. 0 with *replyLen set to
// the reply's length (cut at the space offered; not terminated), -1 when
// sending or receiving fails, -2 when no reply came in time or the daemon's
// queue is full (it stopped reading; the send never waits).
int wpa_ctrl_request(wpa_ctrl* ctrl, const char* cmd, size_t cmdLen, char* reply, size_t* replyLen,
                     void (*msgCb)(char* msg, size_t len));

// Registers the handle for events ("ATTACH"); 0 on "OK", -1 on another
// reply, -2 on no reply in time.
int wpa_ctrl_attach(wpa_ctrl* ctrl);
// The reverse ("DETACH"); results as for wpa_ctrl_attach.
int wpa_ctrl_detach(wpa_ctrl* ctrl);

// Receives one waiting datagram into reply (at most *replyLen bytes); 0 with
// *replyLen set, -1 when nothing waits or on an error. Never blocks.
int wpa_ctrl_recv(wpa_ctrl* ctrl, char* reply, size_t* replyLen);
// 1 when a datagram waits, 0 when none, -1 on an error.
int wpa_ctrl_pending(wpa_ctrl* ctrl);
// The socket descriptor, for a read notifier.
int wpa_ctrl_get_fd(wpa_ctrl* ctrl);

// Sends cmd without waiting for a reply (a probe whose answer the caller
// reads later with wpa_ctrl_pending and wpa_ctrl_recv), and without waiting
// for room: 0 on success, -2 when the daemon's queue is full (it does not
// read), -1 on another error (the daemon's socket is gone).
int wpa_ctrl_send(wpa_ctrl* ctrl, const char* cmd, size_t cmdLen);
