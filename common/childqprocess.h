#pragma once

#include <QProcess>

// A QProcess whose child gets only the standard descriptors 0-2.
class ChildQProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildQProcess(QObject* parent = nullptr);

    // The child leads a process group of its own, so that everything it
    // starts can be killed with it (kill(-pid, ...)).
    void setOwnProcessGroup(bool own) { ownGroup = own; }

protected:
    void setupChildProcess() override;

private:
    bool ownGroup = false;
};
