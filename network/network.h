#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class LuranoAp;
class NewEdit;
class QAbstractButton;
class QPushButton;
class QEvent;
class QMessageBox;
class QShowEvent;
class QThread;
class SetNetwork;
class Ui_NetWork;
class WirlessDialog;

// The network page: one section for the wireless wlan0 and one for the wired
// eth0, each with its switch, DHCP or manual addresses and an apply button;
// the wireless section also opens the Wi-Fi chooser and switches the box's
// own access point on uap0. The page keeps the sections' settings in the
// settings file and hands every configuration to the network worker, which
// it creates and runs in a thread of its own. Its constructor applies the
// saved settings, so the network is configured at every start.
//
// The now-playing page borrows either section for its network pop-up; the
// page takes both back whenever it is shown.
class NetWork : public QWidget
{
    Q_OBJECT
public:
    explicit NetWork(QWidget* parent = nullptr);
    ~NetWork() override;

    // How long a result box stays up: long enough to read.
    static const int kResultBoxMs;

    // The DHCP range of an access point with gateway: {first, last}.
    static QStringList apDhcpRange(const QString& gateway);

    Ui_NetWork* ui;
    WirlessDialog* wirelessDialog = nullptr;
    quint8 checkCount = 0;
    QString currentSsid;
    SetNetwork* setNetwork = nullptr;
    QThread* networkThread = nullptr;
    bool apEnabled = false;
    LuranoAp* apDialog = nullptr;
    QList<QObject*>* apFocusWidgets;
    QMessageBox* apMessageBox = nullptr;
    int apFocusIndex = 0;
    int focusIndex = 0;

    static QWidget* widgetWireless;
    static QWidget* widgetWireline;

    // The values of a confirmed access-point dialog: name, pass phrase and
    // gateway as typed. A pass phrase WPA2 does not take (checked as typed,
    // never trimmed), a name or key the driver's line cannot carry, or a
    // gateway that is not a whole address is refused with a warning box
    // (false, nothing stored); otherwise what changed is stored and handed
    // on (the gateway without leading zeros), and the access point is
    // switched on. It stays on only when the worker reports it started.
    bool acceptApValues(const QString& ssid, const QString& password, const QString& typedGateway);

    // For the remote: a section's entries in its walking order, and the
    // section itself (wireless, else wired).
    QList<QWidget*> remoteEntries(bool wireless) const;
    QWidget* remoteSection(bool wireless) const;

signals:
    void sigsetWirelessAuto(int mode);
    void sigsetWirelineAuto(int mode);
    void sigsetWirelessManual(int mode, QString ipaddr, bool useTips, QStringList list);
    void sigsetWirelineManual(int mode, QString ipaddr, bool useTips, QStringList list);
    void sigsetWirelessAP(int mode, QString ipaddr, bool useTips, QStringList list);
    void sigSetWireless(bool on);
    void sigAutoMount();
    void sigFinished();

    // Requests to the worker for the commands the page's switches need, so
    // that none of them runs in the GUI thread.
    void sigStopInterface(int mode);
    void sigConfigureAccessPoint(QString ssid, QString key);
    void sigStopAccessPointServer();
    void sigShutAccessPoint();
    void sigSetDhcpRange(QString gateway, QString first, QString last);

public slots:
    void slotShowKeyboard();

    void slotHandleBtnWireless();
    void slotCheckWirelessStatus();
    void slotHandleWirelessStatus(QString ssid, QString ip);

    void slotEnable_AP();
    void Enable_AP();
    void IsEnabled_UI(bool on);
    void slotAccessPointFinish(bool started);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The keys of a section in the settings file and the address its apply
    // hands the worker.
    struct SectionKeys;
    // One of the page's two sections, the wired and the wireless: its
    // widgets, its settings, its requests to the worker and whether its
    // next answer is silent.
    struct Section
    {
        int mode; // the worker's interface number
        const SectionKeys* keys;
        QWidget* area;
        QPushButton* onOff;
        QAbstractButton* automatic;
        QAbstractButton* manual;
        QList<NewEdit*> edits; // address, netmask, router, DNS server
        QPushButton* apply;
        // The wireless section's Wi-Fi link button; null for the wired one.
        QPushButton* linkState;
        // The remote walks these after the switch, before the mode buttons.
        QList<QWidget*> moreRemoteEntries;
        void (NetWork::*requestAuto)(int mode);
        void (NetWork::*requestManual)(int mode, QString ipaddr, bool useTips, QStringList list);
        bool quietAnswer;
    };

    void makeSections();
    // A section's widgets from the settings file, and back.
    void loadConfigs(const Section& section);
    void saveConfigs(const Section& section);
    // Hands the section's configuration to the worker (DHCP or the typed
    // values) while its switch is on, and stores the switch.
    void applySection(Section& section, bool useTips);
    // The switch turned: on applies the section, off stops its interface.
    void switchSection(Section& section, bool checked);
    // The worker's answers to a DHCP and to a manual configuration.
    void autoFinished(Section& section, const QStringList& list, bool flag);
    void manualFinished(Section& section, bool flag);
    QString resultText(const Section& section, bool success) const;
    void startWorker();
    void setUpEdits();
    void connectControls();
    void connectWorker();
    void restoreAccessPoint();
    void makeChooser();
    void runApDialog();
    void warnAp(const QString& title, const QString& text);
    void setEditsMode(QWidget* section, bool manual);
    void setSwitchText(QPushButton* button);
    // The four edits of a section as plain addresses plus the router once
    // more; empty when one of them is not an address.
    QStringList manualValues(const QList<NewEdit*>& edits) const;
    // Shows the box for an answer, unless the answer is to a configuration
    // the page applied by itself (start-up, Wi-Fi link change): those are
    // silent.
    void showResult(const QString& text, bool& quiet);
    void applyAutomatically(const std::function<void()>& apply);
    void retranslate();

    // Set while the page applies a configuration by itself.
    bool automaticApply = false;
    Section wiredSection = {};
    Section wirelessSection = {};
};
