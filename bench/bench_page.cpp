// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The reference for lookups and memory: a bare page of the same engine in a program of its own,
// nothing of Lumora. The page is never shown. It loads the search page, reads the body's text
// with a script and goes back to the empty page, as the program's browser does, COUNT times.
//
//   bench_page URL COUNT [isolated]
//
// With "isolated", the page is read from a script world of its own (a second script context in
// the renderer for every page read): what the program's reads would cost if its reader lived
// there rather than in the page's world. The empty page is not looked at, by the program either.
//
// Prints, one per line, in the form bench_lookups uses:
//   line <monotonic ns at which the first page's text was read>
//   lookup <ms>                      (load to text, for every load after the first)
//   memory <after loads> <RSS KiB> <peak RSS KiB> <PSS KiB> <processes>
//                                    <anonymous PSS KiB>   (after 1, COUNT / 10 and COUNT)
//   cpu <after loads> <ms>           (CPU time, user and system, of all its processes so far;
//                                    after 1 and COUNT loads)
//   cpu-process <after loads> <ms> <kind>   (the same, each process)
//   webassembly <what typeof WebAssembly gives on the first page>
//   gl-drivers <the GL drivers mapped in its processes once the first page is read>
// and "error <text>" (exit code 1) when the text lacks the reading.
//
// The engine's command line comes from QTWEBENGINE_CHROMIUM_FLAGS, so that bench_app can run
// the same reference with other engine flags.
#include "BenchClock.h"
#include "BenchReport.h"
#include "ProcessTree.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class Driver : public QObject
{
public:
    Driver(const QUrl &url, int count, bool isolated)
        : m_url(url)
        , m_count(count)
        , m_isolated(isolated)
        , m_page(&m_profile)
    {
        connect(&m_page, &QWebEnginePage::loadFinished, this, &Driver::loaded);
    }

    void start() { load(); }

private:
    enum class State { LoadingPage, ReadingText, Parking };

    void load()
    {
        m_state = State::LoadingPage;
        m_started = monotonicNs();
        m_page.load(m_url);
    }

    void loaded(bool ok)
    {
        if (m_state == State::Parking)
            return parked();
        if (m_state != State::LoadingPage)
            return;
        if (!ok)
            return fail("the page did not load");
        m_state = State::ReadingText;
        const auto world = m_isolated ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
        m_page.runJavaScript(u"document.body.innerText"_s, world, [this](const QVariant &text) {
            const qint64 now = monotonicNs();
            if (!text.toString().contains(u"数据来源"_s))
                return fail("no reading in the text");
            if (m_done == 0) {
                emitLine("line " + QByteArray::number(now));
                // Whether the engine flags reached V8: --no-expose-wasm takes WebAssembly away.
                m_page.runJavaScript(u"typeof WebAssembly"_s,
                    [](const QVariant &type) { emitLine("webassembly " + type.toString().toUtf8()); });
                emitLine("gl-drivers " +
                    ProcessTree::glDriversOfTree(QCoreApplication::applicationPid()).join(u' ').toUtf8());
            } else
                emitLine("lookup " + QByteArray::number((now - m_started) / 1e6, 'f', 3));
            // Back to the empty page between loads, as the program does; not timed.
            m_state = State::Parking;
            m_page.load(QUrl(u"about:blank"_s));
        });
    }

    // Back on the empty page: one load done.
    void parked()
    {
        ++m_done;
        // The CPU time is read around the memory figures, which cost CPU time to read.
        if (m_done == m_count && m_count > 1)
            emitCpuTime();
        // After the first load, once warm (a tenth of the way) and at the end.
        if (m_done == 1 || m_done == qMax(2, m_count / 10) || m_done == m_count) {
            emitMemory(m_done, ProcessTree::sum(ProcessTree::of(QCoreApplication::applicationPid())));
        }
        if (m_done == 1)
            emitCpuTime();
        if (m_done < m_count)
            QTimer::singleShot(0, this, &Driver::load);
        else
            QCoreApplication::quit();
    }

    void emitCpuTime() { ::emitCpuTime(m_done); }

    void fail(const char *why)
    {
        emitLine(QByteArray("error ") + why);
        QCoreApplication::exit(1);
    }

    QUrl m_url;
    int m_count;
    bool m_isolated;
    State m_state = State::LoadingPage;
    int m_done = 0;
    qint64 m_started = 0;
    // No storage name: in memory only, as the program's profile. Must outlive the page.
    QWebEngineProfile m_profile;
    QWebEnginePage m_page;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL COUNT [isolated]\n", argv[0]);
        return 2;
    }
    // The engine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    Driver driver(QUrl(QString::fromLocal8Bit(argv[1])), qMax(1, std::atoi(argv[2])),
        argc > 3 && std::strcmp(argv[3], "isolated") == 0);
    driver.start();
    return app.exec();
}
