#include "settings/cmenu.h"

#include "common/globals.h"
#include "common/mountlist.h"
#include "common/remotefocus.h"
#include "common/remotekeys.h"
#include "network/network.h"
#include "settings/cabout.h"
#include "settings/clanguage.h"
#include "settings/cmenudelegate.h"
#include "settings/cshutdown.h"
#include "settings/cupdate.h"
#include "storage/csmbclimanager.h"
#include "storage/sharemounter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const int kDesignWidth = 1280;
const int kDesignHeight = 800;
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;
const int kPageAreaMinWidth = 802;
const int kPageAreaMinHeight = 600;
const int kListWidth = 200;
const int kListDesignHeight = 600;
const int kListMinHeight = 420;
const int kMarginSpacer = 50;
const int kNetworkRow = 0;
const int kShareRow = 1;
const char* const kShareLinks = "/opt/media/smb";
const int kLanguageRow = 2;
const int kUpdateRow = 3;
const int kAboutRow = 4;
const int kShutdownRow = 5;
} // namespace

struct CMenu::Form
{
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QWidget* widget_3 = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* btnUp = nullptr;
    QListView* listView = nullptr;
    QPushButton* btnDown = nullptr;

    static QPushButton* arrow(QWidget* parent, const char* name)
    {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        return b;
    }

    void setupPageArea(QWidget* page)
    {
        widget = new QWidget(page);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        gridLayout = new QGridLayout(widget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        widget_3 = new QWidget(widget);
        widget_3->setObjectName(QStringLiteral("widget_3"));
        widget_3->setMinimumSize(kPageAreaMinWidth, kPageAreaMinHeight);
        widget_3->raise();
        gridLayout->addWidget(widget_3, 1, 1);
        const auto side = [] {
            return new QSpacerItem(kMarginSpacer, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
        };
        const auto edge = [] {
            return new QSpacerItem(20, kMarginSpacer, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
        };
        gridLayout->addItem(side(), 1, 0);
        gridLayout->addItem(side(), 1, 2);
        gridLayout->addItem(edge(), 0, 1);
        gridLayout->addItem(edge(), 2, 1);
        horizontalLayout->addWidget(widget);
    }

    void setupList(QWidget* page)
    {
        widget_2 = new QWidget(page);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        horizontalLayout_2 = new QHBoxLayout(widget_2);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        btnUp = arrow(widget_2, "btnUp");
        verticalLayout->addWidget(btnUp);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        listView = new QListView(widget_2);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setFocusPolicy(Qt::NoFocus);
        listView->setMinimumSize(kListWidth, kListDesignHeight);
        listView->setMaximumWidth(kListWidth);
        verticalLayout->addWidget(listView);
        btnDown = arrow(widget_2, "btnDown");
        verticalLayout->addWidget(btnDown);
        horizontalLayout_2->addLayout(verticalLayout);
        horizontalLayout->addWidget(widget_2);
    }

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("CMenu"));
        page->resize(kDesignWidth, kDesignHeight);
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        horizontalLayout = new QHBoxLayout(page);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(-1, 0, -1, 0);
        setupPageArea(page);
        setupList(page);
        retranslateUi(page);
        QMetaObject::connectSlotsByName(page);
    }

    void retranslateUi(QWidget* page)
    {
        page->setWindowTitle(QCoreApplication::translate("CMenu", "Form"));
        btnUp->setText(QString());
        btnDown->setText(QString());
    }
};

CMenu::CMenu(QWidget* parent) : QWidget(parent), ui(new Form)
{
    // The share folders and links of the last run go before the share page
    // mounts the saved shares again; a share still mounted is left alone.
    ShareMounter::clearShareFolders(QString::fromLatin1(MountList::kShareRoot),
                                    QString::fromLatin1(kShareLinks));
    ui->setupUi(this);
    ui->listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listView->setAutoScroll(false);
    ui->listView->setMinimumSize(kListWidth, kListMinHeight);
    ui->listView->setMaximumSize(kListWidth, QWIDGETSIZE_MAX);
    ui->btnUp->hide();
    ui->btnDown->hide();
    menuDelegate = new CMenuDelegate(this);
    ui->listView->setItemDelegate(menuDelegate);
    setFixedHeight(kScreenHeight);
    stackLayout = new QStackedLayout();
    pageLayout = new QVBoxLayout(ui->widget_3);
    pageLayout->addLayout(stackLayout);

    setupNetWork();
    setupSMB();
    setupLanguage();
    setupUpdate();
    setupAbout();
    setupShutdown();
    hideAllWidget();
    connect(menuDelegate, SIGNAL(sigBtnClicked(QModelIndex)), this, SLOT(slotHandleMenuClick(QModelIndex)));
    connect(ui->btnUp, &QPushButton::clicked, this, [this] { stepRow(-1); });
    connect(ui->btnDown, &QPushButton::clicked, this, [this] { stepRow(1); });
    resize(kScreenWidth, kScreenHeight);
}

CMenu::~CMenu()
{
    delete ui;
}

QListView* CMenu::listView() const
{
    return ui->listView;
}

void CMenu::setListModel(QAbstractItemModel* model)
{
    ui->listView->setModel(model);
}

void CMenu::selectRow(int row)
{
    if (QAbstractItemModel* model = ui->listView->model())
        ui->listView->setCurrentIndex(model->index(row, 0));
}

int CMenu::currentRow() const
{
    return ui->listView->currentIndex().row();
}

void CMenu::stepRow(int step)
{
    QAbstractItemModel* model = ui->listView->model();
    if (!model || model->rowCount() <= 0)
        return;
    const int rows = model->rowCount();
    const int row = currentRow();
    if (step > 0)
        selectRow(row < rows - 1 ? row + 1 : 0);
    else
        selectRow(row > 0 ? row - 1 : rows - 1);
}

void CMenu::listKey(int key)
{
    sendRemoteKey(ui->listView, key);
}

void CMenu::pressCurrentEntry()
{
    menuDelegate->Remoter_OK_PRESSED(ui->listView->currentIndex());
}

QWidget* CMenu::pageOfRow(int row) const
{
    return row >= 0 && row < kPageCount ? pagesByRow[row] : nullptr;
}

// The shutdown page stays a window of its own: it is kept with the pages
// but not put into the page area's layout, which would make it a child
// widget.
void CMenu::addPage(int row, QWidget* page, bool inPageArea)
{
    pagesByRow[row] = page;
    pageList.append(page);
    if (inPageArea)
        stackLayout->addWidget(page);
}

// The network page comes first: the page area takes its size.
void CMenu::setupNetWork()
{
    networkPage = new NetWork(ui->widget_3);
    addPage(kNetworkRow, networkPage, true);
}

void CMenu::setupSMB()
{
    smbPage = new CSmbCliManager(ui->widget_3);
    addPage(kShareRow, smbPage, true);
}

void CMenu::setupLanguage()
{
    languagePage = new CLanguage(ui->widget_3);
    addPage(kLanguageRow, languagePage, true);
}

void CMenu::setupUpdate()
{
    updatePage = new CUpdate(ui->widget_3);
    addPage(kUpdateRow, updatePage, true);
}

void CMenu::setupAbout()
{
    aboutPage = new CAbout(ui->widget_3);
    addPage(kAboutRow, aboutPage, true);
}

void CMenu::setupShutdown()
{
    shutdownPage = new CShutdown(ui->widget_3);
    addPage(kShutdownRow, shutdownPage, false);
}

void CMenu::hideAllWidget()
{
    for (QWidget* page : qAsConst(pageList))
        page->hide();
}

// Choosing the open page's entry again hides and shows it, so that its own
// show handling runs again.
void CMenu::slotHandleMenuClick(const QModelIndex& index)
{
    hideAllWidget();
    QWidget* page = pageOfRow(index.row());
    if (!page)
        return;
    RemoteFocus::setMenu(index.row() + 1);
    page->show();
}

void CMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    else
        QWidget::changeEvent(event);
}
