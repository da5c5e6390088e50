#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// The shutdown page of the settings menu: a small frameless window of its
// own, centred on the screen and application-modal, that asks whether to
// shut the box down.
class CShutdown : public QWidget
{
    Q_OBJECT
public:
    explicit CShutdown(QWidget* parent = nullptr);
    ~CShutdown() override;

    // The buttons the remote focus walks: Cancal, then Shutdown.
    QList<QPushButton*> focusButtons;
    int focusIndex = 0;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnCancal_clicked();
    void on_btnShutdown_clicked();

private:
    struct Form;
    void retranslateUi();
    void applyLook();
    void centreOnScreen();

    Form* ui;
};
