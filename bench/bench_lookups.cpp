// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// Lookups through the real window against a page server the caller runs on 127.0.0.1.
//
//   bench_lookups HOST COUNT [FETCHES]
//
// main() as the program has it, with the search host pointed at HOST. As soon as the window
// has painted, "查询" is pressed; each time the line is in the results area and the browser
// is parked again, the next lookup follows, COUNT in all. Then the same page is fetched
// FETCHES times with a plain QNetworkAccessManager. Prints, one per line:
//   line <monotonic ns of the first line>
//   lookup <ms>                      (click to line, for every lookup after the first)
//   memory <after lookups> <RSS KiB> <peak RSS KiB> <PSS KiB> <processes>
//                                    <anonymous PSS KiB>   (after 1, COUNT / 10 and COUNT)
//   cpu <after lookups> <ms>         (CPU time, user and system, of all its processes so far;
//                                    after 1 and COUNT lookups)
//   cpu-process <after lookups> <ms> <kind>   (the same, each process)
//   process <after lookups> <RSS KiB> <PSS KiB> <anonymous PSS KiB> <kind>   (each process, then)
//   engine-flags <the engine's extra command line, as the program has set it>
//   gl-drivers <the GL drivers mapped in its processes after the first lookup, if any>
//   fetch <ms>
// and "error <text>" (exit code 1) when a line is not the one the page holds.
#include "Application.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "FontConfigPreload.h"
#include "LinkAddresses.h"
#include "PluginLoader.h"
#include "ProcessTree.h"
#include "Startup.h"
#include "Unit1.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QStringList Cities = {u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"成都"_s, u"杭州"_s, u"武汉"_s,
    u"西安"_s, u"南京"_s, u"天津"_s};

void fail(const QString &why)
{
    emitLine("error " + why.toUtf8());
    QCoreApplication::exit(1);
}

class Driver : public QObject
{
public:
    Driver(TForm1 *form, int count, int fetches)
        : m_form(form)
        , m_count(count)
        , m_fetches(fetches)
    {
        m_form->installEventFilter(this);
        connect(m_form->Memo1, &QPlainTextEdit::textChanged, this, &Driver::memoChanged);
        connect(m_form->WebBrowser1, &WebBrowser::StatusTextChange, this, &Driver::loadEnded);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_done < 0) {
            m_done = 0;
            // Queued before the window's own reaction to the paint, as a user's click would be.
            QTimer::singleShot(0, this, &Driver::lookup);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString city() const { return Cities.at(m_done % Cities.size()); }

    void lookup()
    {
        m_awaitingLine = true;
        m_form->ComboBox_Url->setEditText(city());
        // The box shows the city before "查询" is pressed, as when a user picks one and then
        // clicks: repainting the box is not part of the lookup.
        QCoreApplication::sendPostedEvents(m_form, QEvent::UpdateRequest);
        m_clicked = monotonicNs();
        m_form->Button3->click();
    }

    void memoChanged()
    {
        const QString memo = m_form->Memo1->toPlainText();
        if (!m_awaitingLine || memo.isEmpty())
            return;
        const qint64 now = monotonicNs();
        m_awaitingLine = false;
        if (memo != city() + u"空气质量指数： 85 良"_s)
            return fail(u"unexpected line: "_s + memo);
        if (m_done == 0)
            emitLine("line " + QByteArray::number(now));
        else
            emitLine("lookup " + QByteArray::number((now - m_clicked) / 1e6, 'f', 3));
    }

    void loadEnded()
    {
        // The lookup is over once the browser is parked on the empty page again.
        if (m_awaitingLine || m_form->WebBrowser1->LocationURL() != QUrl(u"about:blank"_s))
            return;
        ++m_done;
        // The CPU time is read around the memory figures, which cost CPU time to read.
        if (m_done == m_count && m_count > 1)
            emitCpuTime();
        // After the first lookup, once warm (a tenth of the way) and at the end.
        if (m_done == 1 || m_done == qMax(2, m_count / 10) || m_done == m_count) {
            const QList<ProcessTree::Process> processes = ProcessTree::of(QCoreApplication::applicationPid());
            emitMemory(m_done, ProcessTree::sum(processes));
            for (const ProcessTree::Process &p : processes)
                emitLine(QStringLiteral("process %1 %2 %3 %4 %5")
                             .arg(m_done)
                             .arg(p.rssKiB)
                             .arg(p.pssKiB)
                             .arg(p.anonKiB)
                             .arg(p.kind)
                             .toUtf8());
        }
        // The engine's command line as the program has set it by now (V8 flags among them), and
        // the GL drivers its processes have loaded by the end of a lookup.
        if (m_done == 1) {
            emitLine("engine-flags " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
            emitLine("gl-drivers " +
                ProcessTree::glDriversOfTree(QCoreApplication::applicationPid()).join(u' ').toUtf8());
            emitCpuTime();
        }
        if (m_done < m_count)
            QTimer::singleShot(0, this, &Driver::lookup);
        else
            QTimer::singleShot(0, this, &Driver::fetch);
    }

    void emitCpuTime() { ::emitCpuTime(m_done); }

    void fetch()
    {
        if (m_fetched++ == m_fetches) {
            QCoreApplication::quit();
            return;
        }
        const qint64 start = monotonicNs();
        QNetworkReply *reply =
            m_network.get(QNetworkRequest(LinkAddresses::search(m_form->searchHost(), Cities.at(0))));
        connect(reply, &QNetworkReply::finished, this, [this, reply, start] {
            const QByteArray body = reply->readAll();
            const qint64 end = monotonicNs();
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError || !body.contains("数据来源"))
                return fail(u"fetch failed: "_s + reply->errorString());
            emitLine("fetch " + QByteArray::number((end - start) / 1e6, 'f', 3));
            fetch();
        });
    }

    TForm1 *m_form;
    int m_count;
    int m_fetches;
    int m_done = -1; // lookups finished; -1 before the first paint
    int m_fetched = 0;
    bool m_awaitingLine = false;
    qint64 m_clicked = 0;
    QNetworkAccessManager m_network;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST COUNT [FETCHES]\n", argv[0]);
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const int count = qMax(1, atoi(argv[2]));
    const int fetches = argc > 3 ? atoi(argv[3]) : 0;

    FontConfigPreload fonts; // as the program starts
    Application app(argc, argv);
    setUpApplication(app);

    fonts.wait();
    // The driver is not beside the engine plugin, as the program is.
    TForm1 Form1(PluginLoader::lookingFirstIn(QStringLiteral(LUMORA_ENGINE_BUILD_DIR)));
    Form1.setSearchHost(host);
    Driver driver(&Form1, count, fetches);
    Form1.show();
    return app.exec();
}
