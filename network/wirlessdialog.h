#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "network/wpaparse.h"

#include <cstddef>

class PasswordDialog;
class QMessageBox;
class QPushButton;
class QSocketNotifier;
class QTimer;
class Ui_WirlessDialog;
struct wpa_ctrl;

// The Wi-Fi chooser and the program's one client of wpa_supplicant's
// control interface. Built once at start-up: it starts wpa_supplicant on
// wlan0, holds a request connection and an event connection to its control
// socket, reports the connection status every 5 s (connectStatus) and
// follows the connect and disconnect events. Shown, it lists the networks in
// range with their signal and rescans every 3 s; "Connect" asks for the pass
// phrase and joins the chosen network (highest priority, saved).
//
// Every request blocks the GUI thread until its reply, at most 2 s; a send
// never waits (a daemon's full queue is no answer). When a
// request goes unanswered the chooser stops asking: requests fail at once,
// the dialog says that wpa_supplicant does not answer, and the status poll
// only sends a probe (at growing intervals) until an answer arrives.
class WirlessDialog : public QDialog
{
    Q_OBJECT
public:
    static const char* const kConfigFile;
    static const char* const kSocketDir;

    explicit WirlessDialog(QWidget* parent = nullptr);
    ~WirlessDialog() override;

    // Makes the configuration file owner-only and writes its header when it
    // is empty; false when it cannot be opened.
    static bool prepareConfigFile(const QString& path);

    bool isConnected() const { return connected; }
    // False while wpa_supplicant leaves a request unanswered.
    bool isAnswering() const { return answering; }
    const QList<wpaparse::ScanRow>& results() const { return scanResults; }
    const QList<int>& params() const { return networkParams; }

    // One request on the request connection: -3 without one, -2 when it
    // went unanswered (also at once while the daemon does not answer), else
    // the result of wpa_ctrl_request.
    int ctrlRequest(const char* cmd, char* buf, size_t* buflen);
    void processMsgs(char* msg);
    void paramResults(int index);
    bool selectNetwork(int index);
    // Id of the network configured with this SSID, -1 when none.
    int findNetwork(const QByteArray& ssid);
    // One "SET_NETWORK"; 0 on "OK", else -1.
    int paramNetwork(int id, const char* field, const char* value, bool quote);

    // Members the remote routing reads.
    Ui_WirlessDialog* ui;
    QPushButton* focusButton;
    PasswordDialog* passwordDialog;
    QMessageBox* messageBox;
    QList<QObject*>* focusWidgets;
    int focusIndex;
    // The same members under the names the remote handlers use.
    QMessageBox*& msgBox = messageBox;
    QList<QObject*>*& pwdFocusList = focusWidgets;
    int& pwdFocusIndex = focusIndex;

    // For the remote: Connect (or Refresh) takes the focus style; an arrow
    // key (Qt::Key_Up or Key_Down) moves the list's row and stops the
    // refresh as a tap does; Exit is clicked.
    void focusConnectButton(bool connect);
    void stepList(int key);
    void exitDialog();

signals:
    void connectStatus(QString ssid, QString ip);

public slots:
    void openConnection();
    void closeConnection();
    void updateStatus();
    void updateResults();
    void refreshNework();
    void receiveMsgs();
    void connectNetwork();
    void set_def_priority(int priority = 1000);
    void saveConfig();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void probeAnswered();

private:
    void setUpTable();
    void resetInterface();
    void fillTable();
    bool findSocket();
    QByteArray request(const QByteArray& cmd, size_t space);
    bool requestOk(const QByteArray& cmd);
    void stopAnswering();
    void startAnswering();
    void sendProbe();
    bool joinRow(const wpaparse::ScanRow& row);
    int addNetwork();
    bool sendFields(int id, int code, const QByteArray& ssid);
    bool saveConfiguration();
    int runBox(QMessageBox& box);
    void warn(const QString& title, const QString& text);
    void warnFailed(const QString& text);

    QSocketNotifier* monitorNotifier;
    wpa_ctrl* monitorConnection;
    wpa_ctrl* controlConnection;
    QByteArray socketName;
    QByteArray socketDir;
    bool connected;
    QList<wpaparse::ScanRow> scanResults;
    QList<int> networkParams;
    QString passPhrase;
    QTimer* refreshTimer;
    QTimer* statusTimer;
    // Unanswered requests: the state, the notifier that sees the probe's
    // answer, and the poll interval now.
    bool answering;
    QSocketNotifier* probeNotifier;
    int statusIntervalMs;
};
