#include "common/globals.h"

#include <QMutex>
#include <QMutexLocker>

const char* const kConfigIni = "/opt/zorvik/config.ini";

namespace {
// Function-local statics are built on first use, so the accessors also work from static
// initialisers that run before those of this file.
QMutex& curAudioMutex()
{
    static QMutex mutex;
    return mutex;
}
QString& curAudioValue()
{
    static QString value;
    return value;
}
} // namespace

QString getCurAudio()
{
    // The lock lasts until the returned copy is made, so a setter cannot change the value
    // meanwhile.
    QMutexLocker lock(&curAudioMutex());
    return curAudioValue();
}

void setCurAudio(const QString& audio)
{
    QMutexLocker lock(&curAudioMutex());
    curAudioValue() = audio;
}

RelaxedAtomic<int> ghw_vol;
RelaxedAtomic<int> gsoft_vol;

// Null while no translator is held; LanguageSwitch relies on this.
QTranslator* sys_tr = nullptr;
QTranslator* main_tr = nullptr;

int tcfd = 0;

PasswordDialog* pwd = nullptr;
LuranoAp* rt2870_ap = nullptr;

RelaxedAtomic<bool> isMpdstart;
RelaxedAtomic<bool> boot_mpd;
RelaxedAtomic<bool> auto_mount_flag;

// The runs of blanks inside these texts are part of them.
const QString btnsly = QStringLiteral(
    "QPushButton,QToolButton                {                    background: qlineargradient(x1: 0, y1: 0, "
    "x2: 0, y2: 1,                    stop: 0 #5B5F5F, stop: 0.5 #0C2436,                    stop: 1.0 "
    "#27405A);                    border-style: outset;                    border-width: 1px;                "
    "    border-radius: 5px;                    border-color: transparent;                    padding: 1px;  "
    "                  border:none;                    }");
// The gradient keeps x at 0 and runs from y 0 to 1, so the colour changes from top to bottom, with
// #122C39 halfway.
const QString btnsly_hover =
    QStringLiteral("QPushButton,QToolButton{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,        "
                   "stop: 0 #758385, stop: 0.5 #122C39,stop: 1.0 #0E7788);border-color: transparent;}");
// The picture paths are relative, so they depend on the working directory of the process.
const QString radiosly_checked =
    QStringLiteral("QRadioButton::indicator{image: url(./images/main/radiobutton_checked.png);}");
const QString radiosly_checked_hover =
    QStringLiteral("QRadioButton::indicator{image: url(./images/main/radiobutton_checked_hover.png);}");
const QString radiosly_unchecked =
    QStringLiteral("QRadioButton::indicator{image: url(./images/main/radiobutton_unchecked.png);}");
const QString radiosly_unchecked_hover =
    QStringLiteral("QRadioButton::indicator{image: url(./images/main/radiobutton_unchecked_hover.png);}");
const QString linesly =
    QStringLiteral("QLineEdit{border: 1px solid #32435E;border-radius: 3px;                    background: "
                   "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,                    stop: 0 #080B10, stop: "
                   "1.0 #212C3F);                    selection-background-color: #0A246A;}");
// Sets the border colour alone; border width, radius and background are given only in linesly.
const QString linesly_hover = QStringLiteral("QLineEdit{border-color:#5D8B9E;}");
const QString check_checked =
    QStringLiteral("QCheckBox::indicator{image: url(./images/main/checkbox_checked.png);}");
const QString check_checked_hover =
    QStringLiteral("QCheckBox::indicator{image: url(./images/main/checkbox_checked_hover.png);}");
const QString check_unchecked =
    QStringLiteral("QCheckBox::indicator{image: url(./images/main/checkbox_unchecked.png);}");
const QString check_unchecked_hover =
    QStringLiteral("QCheckBox::indicator{image: url(./images/main/checkbox_unchecked_hover.png);}");
