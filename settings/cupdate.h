#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class UpdateDialog;

// The update page of the settings menu: one large button that opens the
// update dialog.
class CUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit CUpdate(QWidget* parent = nullptr);

    QPushButton* updateButton() const { return btnUpdate; }
    // The dialog while it runs, else null.
    UpdateDialog* updateDialog = nullptr;

public slots:
    void execUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QHBoxLayout* horizontalLayout;
    QPushButton* btnUpdate;
};
