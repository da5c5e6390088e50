#pragma once

#include <QString>
#include <QThread>

// Runs one shell command line in its own thread and reports its output
// piece by piece. The object lives in the thread it runs; the owner may
// assign a new command line and start it again once a run has finished.
class CallCommand : public QThread
{
    Q_OBJECT
public:
    explicit CallCommand(const QString& cmd);

    // The shell command line of the next run.
    QString command;
    // Milliseconds to sleep after each reported piece of output.
    int lineDelay = 0;

signals:
    // One piece of output: a line with its line feed, or part of a line
    // longer than the piece size.
    void sigStdoutPut(QString msg);
    // Once per run, after the last piece: the exit code, 0 for an empty
    // command, -1 when it could not be started, -2 when its status could
    // not be collected, -3 when it died by a signal.
    void sigFinished(int code);

protected:
    void run() override;

private:
    void reportOutput(FILE* pipe);
};
