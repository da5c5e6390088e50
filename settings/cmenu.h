#pragma once

#include <QList>
#include <QModelIndex>
#include <QWidget>

class CAbout;
class CLanguage;
class CMenuDelegate;
class NetWork;
class CShutdown;
class CSmbCliManager;
class CUpdate;
class QAbstractItemModel;
class QListView;
class QStackedLayout;
class QVBoxLayout;

// The settings menu page: the list of its entries on the right and, on the
// left, the page area where the chosen settings page is shown (the shutdown
// page is a window of its own). Entry r (0 to 5) shows its page and sets
// `current_menu` to r + 1; "Exit" returns to the now-playing page.
class CMenu : public QWidget
{
    Q_OBJECT
public:
    explicit CMenu(QWidget* parent = nullptr);
    ~CMenu() override;

    // Number of settings pages, by entry row.
    static constexpr int kPageCount = 6;

    void hideAllWidget();
    // The entry list, for the tests and benchmarks to look at.
    QListView* listView() const;
    // The entry list: its model, its current row, a step with wrap-around
    // (the up and down buttons take it), an arrow key (Qt::Key_*) as the
    // list itself takes it, and OK on the current entry.
    void setListModel(QAbstractItemModel* model);
    void selectRow(int row);
    int currentRow() const;
    void stepRow(int step);
    void listKey(int key);
    void pressCurrentEntry();
    CMenuDelegate* menuDelegate = nullptr;
    // The page an entry shows; null while that page is not part of the menu.
    QWidget* pageOfRow(int row) const;

    NetWork* networkPage = nullptr;
    CSmbCliManager* smbPage = nullptr;
    CLanguage* languagePage = nullptr;
    CUpdate* updatePage = nullptr;
    CAbout* aboutPage = nullptr;
    CShutdown* shutdownPage = nullptr;

public slots:
    void slotHandleMenuClick(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void addPage(int row, QWidget* page, bool inPageArea);
    void setupNetWork();
    void setupSMB();
    void setupLanguage();
    void setupUpdate();
    void setupAbout();
    void setupShutdown();

    Form* ui;
    QStackedLayout* stackLayout = nullptr;
    QWidget* pagesByRow[kPageCount] = {};
    QList<QWidget*> pageList;
    QVBoxLayout* pageLayout = nullptr;
};
