#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when an IPv4 address of the box is added or removed, or a link
// changes (the kernel's route netlink messages), without polling. Lives in
// the thread that creates it; emits in that thread.
class AddressWatch : public QObject
{
    Q_OBJECT
public:
    explicit AddressWatch(QObject* parent = nullptr);
    ~AddressWatch() override;

    // False when the kernel's messages cannot be had (no signal then).
    bool isWatching() const { return fd >= 0; }

signals:
    void addressesChanged();

private slots:
    void readMessages();

private:
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
};
