#pragma once

// Process-wide state shared by every subsystem: the audio state, the
// remote-control focus, the start-up gates and the focus-highlight
// style sheets.

#include "common/relaxedatomic.h"

#include <QString>

class QTranslator;
class PasswordDialog;
class LuranoAp;

// Settings file of the box.
extern const char* const kConfigIni;

// Current audio output ("mp", "spdif", "hdmi", "usbxxx"; empty when none
// could be selected). Read and written from several threads, always through
// these two accessors.
QString getCurAudio();
void setCurAudio(const QString& audio);

extern RelaxedAtomic<int> ghw_vol;   // hardware volume 0..192 of the output "mp"
extern RelaxedAtomic<int> gsoft_vol; // software volume 0..100 of the other outputs

extern QTranslator* sys_tr;  // Qt's own texts
extern QTranslator* main_tr; // the program's texts

extern int tcfd; // front-panel serial port, -1 when it could not be opened

// Remote-control focus.
extern RelaxedAtomic<int> current_page; // 0 browser, 1 now playing, 2 menu, 3 keyboard, 5 busy
extern RelaxedAtomic<int> current_menu;
extern RelaxedAtomic<int> index_button;
extern RelaxedAtomic<int> list_direction;
extern RelaxedAtomic<bool> menu_key_flag;
extern RelaxedAtomic<bool> menu_key;
extern RelaxedAtomic<int> current_class_menu;
extern RelaxedAtomic<int> network_last_menu;
extern RelaxedAtomic<int> network_last_page;

extern PasswordDialog* pwd;
extern LuranoAp* rt2870_ap;

// Start-up gates of the MPD supervisor and the share remount hand-shake.
extern RelaxedAtomic<bool> isMpdstart;
extern RelaxedAtomic<bool> boot_mpd;
extern RelaxedAtomic<bool> auto_mount_flag;

// Focus-highlight style sheets.
extern const QString btnsly;
extern const QString btnsly_hover;
extern const QString radiosly_checked;
extern const QString radiosly_checked_hover;
extern const QString radiosly_unchecked;
extern const QString radiosly_unchecked_hover;
extern const QString linesly;
extern const QString linesly_hover;
extern const QString check_checked;
extern const QString check_checked_hover;
extern const QString check_unchecked;
extern const QString check_unchecked_hover;
