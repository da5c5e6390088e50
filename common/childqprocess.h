#pragma once

#include <QProcess>

// A QProcess whose child gets only the standard descriptors 0-2.
class ChildQProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildQProcess(QObject* parent = nullptr);

protected:
    void setupChildProcess() override;
};
