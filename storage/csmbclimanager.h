#pragma once

#include "storage/smbserverinfo.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

class CSmbSearch;
class CSmbServerTableModel;
class CSmbTabDelegate;
class CUsernamePasswordDialog;
class NewEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStyleOption;
class QTableView;
class QThread;
class QVBoxLayout;
class ShareMounter;

// The network-share page: the table of shares found on the LAN, Refresh
// (search the LAN) and a search by address. Ticking a row mounts the share
// under /mpd/smb/NAME/SHARE, links /opt/media/smb/NAME to the server folder
// and remembers the mount in the mount list; unticking unmounts it. Mounts
// and unmounts run in the page's mounter thread, with the busy overlay, one
// at a time; the table and the mount list are only touched in the GUI
// thread. At start-up the network worker replays the mount list through
// slot_MountAutoMount.
class CSmbCliManager : public QWidget
{
    Q_OBJECT
public:
    // The user name and password of a share mounted after an empty answer.
    static const char* const kPlaceholder;

    explicit CSmbCliManager(QWidget* parent = nullptr);
    ~CSmbCliManager() override;

    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QTableView* smbServerTable = nullptr;
        QHBoxLayout* horizontalLayout_3 = nullptr;
        QPushButton* btnSerach = nullptr;
        QPushButton* btnRefresh = nullptr;
        QWidget* widget = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QLabel* label = nullptr;
    };

    // Used by the remote-key routing and the window's wiring.
    Form* ui = nullptr;
    CSmbServerTableModel* model = nullptr;
    CSmbSearch* smbSearch = nullptr;
    CSmbTabDelegate* delegate = nullptr;
    int mountCount = 0;
    NewEdit* ipedit = nullptr;
    QList<QObject*> focusWidgets;
    CUsernamePasswordDialog* passwordDialog = nullptr;
    bool tableFocus = false;
    int focusIndex = 0;
    NewEdit* activeEdit = nullptr;

    // For the remote: an arrow key (Qt::Key_Up or Key_Down) to the server
    // list; OK on its current row.
    void stepServerList(int key);
    void pressCurrentServer();

    // True while a mount or unmount runs.
    bool mountBusy() const { return busy; }

    // The user name goes into the credentials file and the mount list:
    // no ",", "=" or control character. A password may hold anything but a
    // control character.
    static bool usableUserName(const QString& user);
    static bool usablePassword(const QString& password);

signals:
    void sigShowWaiting();
    void sigHideWaiting();
    void sigSearchSmbServer(SmbServerInfo* info);
    void sigShowNas();
    void sigHideNas();
    void sigPlayStop();
    // A text for the user (a refused or failed mount).
    void sigShowMessage(QString text);

public slots:
    void slotTableBtnClicked(const QModelIndex& index);
    void slot_MountAutoMount(QString cmd);

private slots:
    void slotBtnRefresh();
    void slotBtnSearch();
    void slotHandleSmbServerInfo(SmbServerInfo* info);
    void slotShowKeyboard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void setupTable();
    void startNext();
    void startMount(SmbServerInfo* info);
    void startUnmount(SmbServerInfo* info);
    bool askCredentials(SmbServerInfo*& info);
    bool mountPointHeldByOther(const SmbServerInfo* info) const;
    void mountDone(const SmbServerInfo& key, int outcome);
    void unmountDone(const SmbServerInfo& key, int outcome);
    void finishToggle();
    void linkServer(const QString& server) const;
    bool hasJob(const SmbServerInfo& info) const;
    void addHeldRecords();

    QStyleOption* styleOption = nullptr;
    QThread* mounterThread = nullptr;
    ShareMounter* mounter = nullptr;
    bool busy = false;
    QList<SmbServerInfo> pending; // rows pressed while a job ran
    bool running = false;         // a mount or unmount runs in the mounter
    SmbServerInfo runningKey;     // its share
    QList<SmbServerInfo*> held;   // found records of shares with a job
};
