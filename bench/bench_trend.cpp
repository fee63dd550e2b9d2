// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The trend window from request to painted bars: the real window as the program starts it,
// Open-Meteo's two services at the addresses given (a local server). Once the window has
// painted and its engine has started, asks for 北京's trend as the results area's menu does and
// prints the monotonic time of the request and of the bars' first paint; then closes that
// trend window and asks again, in a window of its own, for a second pair of times.
//
//   bench_trend GEOCODING-URL AIR-QUALITY-URL
//   prints: request <ns> / painted <ns> / again <ns> / repainted <ns>
#include "Application.h"
#include "BenchClock.h"
#include "PluginLoader.h"
#include "Startup.h"
#include "TrendChart.h"
#include "TrendWindow.h"
#include "Unit1.h"

#include <QTimer>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Long enough for the engine the window starts after its first paint to have settled: the
// trend is asked for in a window that is already in use.
constexpr int SettleMs = 1500;

void stamp(const char *what)
{
    std::printf("%s %lld\n", what, monotonicNs());
    std::fflush(stdout);
}

// Asks for the trend and stamps `painted` when its bars are first painted; then `next`.
void requestTrend(TForm1 &form, const char *request, const char *painted, std::function<void()> next)
{
    stamp(request);
    TrendWindow *window = form.showTrend(u"北京"_s);
    QObject::connect(
        window->chart(), &TrendChart::barsPainted, window,
        [=] {
            stamp(painted);
            // Not from within the paint: once it is over.
            QTimer::singleShot(0, window, [=] {
                window->close();
                QTimer::singleShot(0, next);
            });
        },
        Qt::SingleShotConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setUpApplication(app);
    app.quitOnTerminationSignals();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_trend GEOCODING-URL AIR-QUALITY-URL\n");
        return 2;
    }
    LookupSettings settings = LookupSettings::defaults();
    settings.geocoding = QUrl(QString::fromLocal8Bit(argv[1]));
    settings.airQuality = QUrl(QString::fromLocal8Bit(argv[2]));

    // The driver is not beside the engine plugin, as the program is.
    TForm1 form(PluginLoader::lookingFirstIn(QStringLiteral(LUMORA_ENGINE_BUILD_DIR)));
    form.setSettings(settings);
    form.show();
    QTimer::singleShot(SettleMs, &form, [&form] {
        requestTrend(form, "request", "painted",
            [&form] { requestTrend(form, "again", "repainted", [] { QCoreApplication::exit(0); }); });
    });
    // A trend that never paints ends the run as a failure.
    QTimer::singleShot(SettleMs + 30000, [] { QCoreApplication::exit(1); });
    return app.exec();
}
