#pragma once

#include <QLabel>

// Label that reports touches with clicked().
class CLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CLabel(QWidget* parent = nullptr);

signals:
    void clicked();

public slots:
    void slot_emitclick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
