#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>

// Entry types of a library listing.
constexpr int CATEGORY_DIRECTORY = 20;
constexpr int CATEGORY_SONG = 21;
constexpr int CATEGORY_PLAYLIST = 22;

// The list model behind the library browser: one folder level of the MPD
// music database, as the MPD worker lists it.
class CCategoryViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // One entry of a listing. Lists of them are built by the MPD worker and
    // belong, with their records, to the receiver of the signal carrying them.
    struct CCategoryViewModelData
    {
        bool coverChecked = false;
        int type = 0;  // CATEGORY_DIRECTORY, CATEGORY_SONG or CATEGORY_PLAYLIST
        QString name;  // song uri, playlist path or directory display name
        QString path;  // a directory's full MPD path
        QString title; // a song's first Title value
        QPixmap cover;
        QPixmap coverSelected;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        Q_UNUSED(parent);
        return 0;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        Q_UNUSED(index);
        Q_UNUSED(role);
        return QVariant();
    }
};

Q_DECLARE_METATYPE(QList<CCategoryViewModel::CCategoryViewModelData*>*)
