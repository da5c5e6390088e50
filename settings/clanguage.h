#pragma once

#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The language page of the settings menu: one combo box of the three
// interface languages. A choice switches the translators at once (every
// page re-translates itself) and is stored under `language`.
class CLanguage : public QWidget
{
    Q_OBJECT
public:
    explicit CLanguage(QWidget* parent = nullptr);
    ~CLanguage() override;

    QComboBox* languageBox() const;
    // Set and read by the remote routing while it opened the pop-up.
    bool popupShown = false;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void slotLanguageChanged(int index);

private:
    struct Form;
    void retranslateUi();

    Form* ui;
};
