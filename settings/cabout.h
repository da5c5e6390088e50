#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The about page of the settings menu: the product and its version, in the
// language of the start.
class CAbout : public QWidget
{
    Q_OBJECT
public:
    explicit CAbout(QWidget* parent = nullptr);

    QString text() const;

private:
    QVBoxLayout* verticalLayout;
    QLabel* label;
};
