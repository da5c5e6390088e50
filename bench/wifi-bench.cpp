// Benchmark of the Wi-Fi control conversation, inside the box sandbox with
// --wifi (bench/wifi-bench.sh):
// - one STATUS request round trip through the program's control client
//   against the same request with wpa_cli, both against the real
//   wpa_supplicant on wlan0, median of N each (goal: ratio <= 1.0);
// - a rescan of 100 networks (the stand-in control socket gives the rows) to
//   the chooser's list painted, median of M (goal: under 100 ms).
//
//   wifi-bench [--requests N] [--refreshes M]

#include "network/wirlessdialog.h"
#include "network/wpactrl.h"
#include "wpapeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const int kDefaultRequests = 200;
const int kDefaultRefreshes = 20;
const int kNetworks = 100;

// Takes a copy because it sorts. An even count gives the upper of the two middle values: of 200,
// index 100. No values give 0.0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The fallback applies when the name is absent or is the last argument. Text that is not a number
// becomes 0, which means no runs.
int option(const QStringList& args, const QString& name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// One connection serves all requests, so opening it is not timed. Failed requests add no figure,
// and a failed open returns an empty list.
std::vector<double> clientRoundTrips(int count)
{
    std::vector<double> ms;
    wpa_ctrl* ctrl = wpa_ctrl_open(WpaPeer::kSocket);
    if (!ctrl)
        return ms;
    char reply[2048];
    for (int i = 0; i < count; ++i) {
        // Set again each turn, since the request takes the buffer size through this pointer and
        // stores the reply's length there.
        size_t len = sizeof(reply);
        QElapsedTimer timer;
        timer.start();
        if (wpa_ctrl_request(ctrl, "STATUS", 6, reply, &len, nullptr) == 0)
            ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    wpa_ctrl_close(ctrl);
    return ms;
}

// The clock starts before the process does, so each figure includes starting wpa_cli and its
// connecting, unlike the client's.
std::vector<double> wpaCliRoundTrips(int count)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess cli;
        cli.start(QStringLiteral("wpa_cli"), {QStringLiteral("-iwlan0"), QStringLiteral("status")});
        if (cli.waitForFinished() && cli.exitCode() == 0)
            ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// Each row has its own name and address: row 99 is "Network 99" at 02:00:00:00:00:63. Levels fall
// by one every two rows, from -40 to -89.
QJsonArray rows()
{
    QJsonArray all;
    for (int i = 0; i < kNetworks; ++i) {
        all.append(QJsonObject{{"ssid", QString("Network %1").arg(i)},
                               {"bssid", QString("02:00:00:00:%1:%2")
                                             .arg(i / 256, 2, 16, QLatin1Char('0'))
                                             .arg(i % 256, 2, 16, QLatin1Char('0'))},
                               {"freq", "2437"},
                               {"level", QString::number(-40 - i / 2)},
                               {"flags", "[WPA2-PSK-CCMP][ESS]"}});
    }
    return all;
}

// The peer is declared before the dialog, so it is destroyed after it and the socket outlives its
// user. If the setup fails, the list is empty and the median prints as 0.0.
std::vector<double> refreshesPainted(int count)
{
    std::vector<double> ms;
    WpaPeer peer;
    if (!WpaPeer::hideRealDaemon() || !peer.start({{"networks", rows()}}))
        return ms;
    WirlessDialog dialog;
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tableWireless"));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        dialog.refreshNework();
        // repaint() paints before it returns, so painting falls inside the measured time; update()
        // would only queue it.
        table->viewport()->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (table->rowCount() != kNetworks)
            std::printf("warning: %d rows listed\n", table->rowCount());
    }
    return ms;
}
} // namespace

// The round trips need the real daemon, so they come before refreshesPainted(), which hides it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int requests = option(args, QStringLiteral("--requests"), kDefaultRequests);
    const int refreshes = option(args, QStringLiteral("--refreshes"), kDefaultRefreshes);

    const double client = median(clientRoundTrips(requests));
    const double cli = median(wpaCliRoundTrips(requests));
    // Without a successful wpa_cli run its median is 0, and the ratio prints as 0.000 instead of
    // dividing by zero.
    std::printf(
        "STATUS round trip, median of %d: client %.3f ms, wpa_cli %.3f ms, ratio %.3f (goal <= 1.0)\n",
        requests, client, cli, cli > 0 ? client / cli : 0.0);
    const double painted = median(refreshesPainted(refreshes));
    std::printf("rescan of %d networks to the list painted, median of %d: %.1f ms (goal < 100 ms)\n",
                kNetworks, refreshes, painted);
    return 0;
}
