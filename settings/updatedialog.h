#pragma once

#include <QDialog>
#include <QList>
#include <QMutex>
#include <QStringList>

class CSearchFile;
class CallCommand;
class QMessageBox;
class QPushButton;

// The software update: finds the update archive on the USB disks, asks,
// checks the archive, unpacks it and its inner archive into /tmp and runs
// the update script, showing every output line in the log and the progress
// in the bar. After a success the box is shut down.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // Read by the remote routing.
    QPushButton* backButton() const;
    QMessageBox* activeBox = nullptr;
    QList<QPushButton*> boxButtons;
    int boxIndex = 0;

    // The log's text, the archive's name shown and the bar.
    QString logText() const;
    QString labelText() const;
    int progressValue() const;
    int progressMaximum() const;

    void updateStart(const QString& path);

    // Every step of an update ends within this bound, or the update fails
    // (each step also has a bound of its own); tests shorten it.
    static int stepBoundMs;

signals:
    void sigSearch(QString strFilePath, QString strNameFilters);

public slots:
    void slotBtnBack();
    void slotSearchResult(QStringList result);
    void slotReceiveMsg(QString msg);
    void slotHandleCMDFinished(int code);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void retranslateUi();
    bool confirm();
    void runBox(QMessageBox* box);
    int runStep(const QString& cmd, int seconds);
    void startCommandThread();
    void abandonCommand();
    int getReturnVal();
    bool archiveAccepted(const QString& path);
    bool unpackInner();
    bool runSteps(const QString& path);
    void endCommand();

    int lineCounter = 0;
    Form* ui;
    CSearchFile* searchThread = nullptr;
    CallCommand* command = nullptr;
    int returnValue = -1;
    bool commandFinished = false;
    QMutex mutex;
    bool updating = false;
};
