#pragma once

// The front-panel serial line: opening and line set-up, shared by the main
// window, the front-panel reader and the front-panel writer.

constexpr const char* kFrontPanelDevice = "/dev/ttymxc1";

// Opens the device read-write, blocking, without making it the controlling
// terminal. Prints "open_port: Unable to open /dev/ttymxc1 - " with the
// system's error and returns -1 on failure.
int openFrontPanelPort(const char* path);

// Discards pending input and output and sets 115200 baud, 8N1, no input
// parity check, non-canonical input without echo and signal characters.
// Prints "---set com fail--" with the error when the attributes cannot be
// applied; returns false then (the descriptor is still usable).
bool setupFrontPanelLine(int fd);
