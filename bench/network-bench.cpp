// Network benchmark (not a test), inside the box sandbox with the DHCP peer
// (bench/network-bench.sh): prints the median times of
// - apply to lease: the worker's DHCP configuration of eth0 until its
//   answer, against the bare commands (stop the old client, udhcpc);
// - apply to address set: the worker's manual configuration until its
//   answer, against the bare ifconfig, route and resolver-file commands;
// and the ratios (goal: at most 1.2), then
// - link down to indicator: the peer's link taken down until the link
//   poller's report reaches the GUI thread (goal: one 2 s round + 100 ms);
// - knob to panel line: a volume request to the worker (in its own thread,
//   as on the box) until "setVol(N)" is on the panel's line, without DHCP
//   and while a DHCP attempt on a wlan0 without a server runs (goal: the
//   same, under 100 ms).
#include "common/globals.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "network/setnetworkico.h"
#include "queuedspy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {
const int kRounds = 7;
const int kLinkRounds = 4;
const int kLinkTimeoutMs = 10000;
const char kPidFile[] = "/var/run/udhcpc.eth0.pid";
const int kAnswerTimeoutMs = 20000;
const int kPanelRounds = 25;
const int kPanelGapMs = 150;
const int kPanelLineTimeoutMs = 15000;

int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Run> double timedMs(Run run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e6;
}

const QStringList kManual{"192.168.77.70", "255.255.255.0", "192.168.77.254", "192.168.77.53",
                          "192.168.77.254"};

// The worker's DHCP configuration of eth0 until its answer.
void leaseAndAnswer(SetNetwork& worker)
{
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineAutoFinish);
    worker.configNetworkAuto(0);
    QElapsedTimer clock;
    clock.start();
    while (answer.isEmpty() && clock.elapsed() < kAnswerTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void dhcpFigures(SetNetwork& worker)
{
    std::vector<double> program, bare;
    for (int i = 0; i < kRounds; ++i) {
        program.push_back(timedMs([&] { leaseAndAnswer(worker); }));
        bare.push_back(timedMs([] {
            PidFileProcess::stop(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
            shell(QStringLiteral("udhcpc -R -b -p /var/run/udhcpc.eth0.pid -i eth0 >/dev/null 2>&1"));
        }));
    }
    std::printf("apply to lease (DHCP)       program %8.1f ms   bare %8.1f ms   ratio %.2f\n",
                median(program), median(bare), median(program) / median(bare));
}

void manualFigures(SetNetwork& worker)
{
    std::vector<double> program, bare;
    for (int i = 0; i < kRounds; ++i) {
        program.push_back(
            timedMs([&] { worker.configNetworkManual(0, QStringLiteral("192.168.1.32"), true, kManual); }));
        bare.push_back(timedMs([] {
            shell(QStringLiteral("ifconfig eth0 192.168.77.70 netmask 255.255.255.0; route del default; "
                                 "route add default gw 192.168.77.254; "
                                 "echo 'nameserver 192.168.77.53' >/etc/resolv.conf; sync"));
        }));
    }
    std::printf("apply to address set       program %8.1f ms   bare %8.1f ms   ratio %.2f\n", median(program),
                median(bare), median(program) / median(bare));
}

// Reads the panel's line until `line` came; false after the time-out.
bool readLine(int fd, const QByteArray& line)
{
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    char buffer[256];
    while (!seen.contains(line) && clock.elapsed() < kPanelLineTimeoutMs) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 10) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, int(n));
        }
    }
    return seen.contains(line);
}

std::vector<double> panelDelays(SetNetwork* worker, int panel, bool duringDhcp)
{
    if (duringDhcp)
        QMetaObject::invokeMethod(worker, "configNetworkAuto", Qt::QueuedConnection, Q_ARG(int, 1));
    std::vector<double> delays;
    for (int i = 0; i < kPanelRounds; ++i) {
        const int volume = 10 + i;
        const double ms = timedMs([&] {
            QMetaObject::invokeMethod(worker, "slotSet_HW_Volumn", Qt::QueuedConnection, Q_ARG(int, volume));
            readLine(panel, "setVol(" + QByteArray::number(volume) + ")");
        });
        delays.push_back(ms);
        QThread::msleep(kPanelGapMs);
    }
    return delays;
}

void printPanel(const char* name, const std::vector<double>& delays)
{
    std::printf("knob to panel line %-16s median %8.1f ms   worst %8.1f ms   (goal < 100 ms)\n", name,
                median(delays), *std::max_element(delays.begin(), delays.end()));
}

void panelFigures()
{
    shell(QStringLiteral("ip link add wlan0 type veth peer name wlan0x && ip link set wlan0x up"));
    int panel[2] = {-1, -1};
    if (::pipe(panel) != 0)
        return;
    tcfd = panel[1];
    auto* worker = new SetNetwork;
    tcfd = -1;
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    printPanel("without DHCP", panelDelays(worker, panel[0], false));
    bool answered = false;
    QObject context;
    QObject::connect(
        worker, &SetNetwork::sigSetWirelessAutoFinish, &context, [&answered] { answered = true; },
        Qt::QueuedConnection);
    printPanel("during DHCP", panelDelays(worker, panel[0], true));
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (!answered && clock.elapsed() < kAnswerTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.quit();
    thread.wait();
    shell(QStringLiteral("ip link del wlan0"));
}

void linkFigures()
{
    SetNetworkIco poller(nullptr);
    // The poller reports from its own thread: the reports are taken in
    // this one.
    QueuedSpy reports(&poller, &SetNetworkIco::sigSetWirelineIco);
    poller.start();
    QElapsedTimer settle;
    settle.start();
    while (reports.count() == 0 && settle.elapsed() < kLinkTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<double> delays;
    for (int i = 0; i < kLinkRounds; ++i) {
        for (const bool up : {false, true}) {
            const int before = reports.count();
            QElapsedTimer clock;
            clock.start();
            shell(QStringLiteral("ip -n peer link set eth0p %1").arg(up ? "up" : "down"));
            while (clock.elapsed() < kLinkTimeoutMs &&
                   !(reports.count() > before && reports.calls().last().at(0).toBool() == up))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!up)
                delays.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("\nlink down to indicator     median %8.1f ms   worst %8.1f ms   (goal <= 2100 ms)\n",
                median(delays), *std::max_element(delays.begin(), delays.end()));
    std::fflush(stdout);
    std::_Exit(0); // the poller never returns from its loop
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tcfd = -1;
    {
        SetNetwork worker;
        dhcpFigures(worker);
        manualFigures(worker);
        PidFileProcess::stop(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
        leaseAndAnswer(worker);
    }
    panelFigures();
    std::fflush(stdout);
    linkFigures();
    return 0;
}
