#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Runs the audio-output selections that the front panel and the USB sound
// device ask for, off the GUI thread and one at a time, in the order they
// are asked for. A request that has not started yet when a newer one comes
// is replaced by it: only the newest choice matters. Each finished
// selection is reported, in order, in the thread that owns this object.
class OutputSelector : public QObject
{
    Q_OBJECT
public:
    using Selection = std::function<QString(const QString&)>;

    // `select` does the selection and returns the output actually selected
    // ("" when none could be); by default the box's own setAudio.
    explicit OutputSelector(QObject* parent = nullptr);
    explicit OutputSelector(Selection select, QObject* parent = nullptr);
    // Drops a request not yet started and waits, bounded, for the running
    // one; a selection that outlasts the wait finishes unreported.
    ~OutputSelector() override;

    void request(const QString& output);

signals:
    void selected(QString name);

private:
    struct Queue;
    static void drain(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> m_queue;
};
