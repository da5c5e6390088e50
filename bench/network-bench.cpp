// Network benchmark (not a test), inside the box sandbox with the DHCP peer
// (bench/network-bench.sh): prints the median times of
// - apply to lease: the worker's DHCP configuration of eth0 until its
//   answer, against the bare commands (stop the old client, udhcpc);
// - apply to address set: the worker's manual configuration until its
//   answer, against the bare ifconfig, route and resolver-file commands;
// and the ratios (goal: at most 1.2), then
// - link down to indicator: the peer's link taken down until the link
//   poller's report reaches the GUI thread (goal: one 2 s round + 100 ms).
#include "common/globals.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "network/setnetworkico.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const int kRounds = 7;
const int kLinkRounds = 4;
const int kLinkTimeoutMs = 10000;
const char kPidFile[] = "/var/run/udhcpc.eth0.pid";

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

void dhcpFigures(SetNetwork& worker)
{
    std::vector<double> program, bare;
    for (int i = 0; i < kRounds; ++i) {
        program.push_back(timedMs([&] { worker.configNetworkAuto(0); }));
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

void linkFigures()
{
    SetNetworkIco poller(nullptr);
    QSignalSpy reports(&poller, &SetNetworkIco::sigSetWirelineIco);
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
                   !(reports.count() > before && reports.last().at(0).toBool() == up))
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
        worker.configNetworkAuto(0);
    }
    std::fflush(stdout);
    linkFigures();
    return 0;
}
