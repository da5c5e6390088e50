#pragma once

#include <QAbstractListModel>
#include <QLinearGradient>
#include <QStringList>

// The seven entries of the settings list: the six settings pages and
// "Exit". Their texts follow the interface language (retranslateUi).
class CMenuListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kEntryCount = 7;
    static constexpr int kExitRow = 6;

    explicit CMenuListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads the entry texts again in the current language. No model signal:
    // the language change repaints every widget.
    void retranslateUi();

    bool upnpState() const { return upnpOn; }
    bool dlnaState() const { return dlnaOn; }
    bool dlnaAutoScanState() const { return dlnaAutoScanOn; }

public slots:
    void slotUpnpStateChanged(bool on);
    void slotDLNAStateChanged(bool on);
    void slotDLNAAutoStateChanged(bool on);

private:
    QStringList entries;
    QLinearGradient background;
    bool upnpOn = true;
    bool dlnaOn = true;
    bool dlnaAutoScanOn = true;
};
