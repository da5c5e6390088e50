#pragma once

class QString;

// Runs the system shutdown command ("shutdown -h now"). When it was taken,
// shows `notice` for 30 s in a self-closing box while the system goes down;
// when it failed, shows `failure` until the user closes it. Returns whether
// the command was taken. A call made while another one's box is up
// returns false and runs nothing.
class SystemShutdown
{
public:
    SystemShutdown() = delete;

    static constexpr int kNoticeMs = 30000;

    static bool run(const QString& notice, const QString& failure);

private:
    static bool runOnce(const QString& notice, const QString& failure);
};
