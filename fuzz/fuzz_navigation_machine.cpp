// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: NavigationMachine under any sequence of engine reports, answers, requests and
// passing time (each input byte picks an event and its flags, the next bytes its details).
// Whatever the engine does, the browser's promises hold:
// - an end is the last action of its batch, and a navigation ends at most once;
// - once a navigation has ended or been stopped, the page is not loaded, read or stopped for it;
// - a page is refused a navigation only when it asks for one;
// - every navigation that is not overtaken ends by its time limit and the time the page is given
//   to hand over its document then, even if the page never answers again.

#include "MachineClock.h"
#include "NavigationMachine.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using M = NavigationMachine;
using namespace Qt::StringLiterals;

constexpr int Limit = 2000;

[[noreturn]] void fail(const char *what, const QStringList &log)
{
    std::fprintf(stderr, "NavigationMachine: %s\n%s\n", what, qPrintable(log.join(u'\n')));
    std::abort();
}

class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }
    bool atEnd() const { return m_at >= m_size; }
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <class T> const T &pick(const QList<T> &from) { return from.at(next() % from.size()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

class Driver
{
public:
    Driver() { machine.setSearchHost(u"www.baidu.com"_s); }

    void send(const M::Event &event)
    {
        log << u"> "_s + M::describe(event);
        const bool request = std::holds_alternative<M::NavigationRequest>(event);
        const bool navigate = std::holds_alternative<M::Navigate>(event);
        if (navigate || std::holds_alternative<M::Stop>(event)) {
            underWay = navigate;
            if (navigate)
                started = clock.now;
        }
        const QList<M::Action> actions = machine.handle(event);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const M::Action &action = actions.at(i);
            log << u"  "_s + M::describe(action);
            if (std::holds_alternative<M::End>(action)) {
                if (i != actions.size() - 1)
                    fail("an end that is not the last action", log);
                if (!underWay)
                    fail("an end for no navigation under way", log);
                underWay = false;
            } else if (std::holds_alternative<M::Refuse>(action)) {
                if (!request)
                    fail("a refusal nobody asked for", log);
            } else if (!underWay && !navigate && !std::holds_alternative<M::Cancel>(action) &&
                !std::holds_alternative<M::StopPage>(action)) {
                fail("the page is used for a navigation that is over", log);
            }
            clock.take(action);
            if (const auto *read = std::get_if<M::Read>(&action))
                reads << *read;
            else if (const auto *mark = std::get_if<M::MarkSeen>(&action))
                marks << mark->ticket;
        }
    }
    // Lets `ms` pass, firing each timer when its time comes.
    void wait(int ms, bool pageLoading)
    {
        clock.advance(ms, [&](M::Timer timer) { send(M::TimerFired{timer, pageLoading}); });
    }

    M machine;
    QStringList log;
    MachineClock clock;
    QList<M::Read> reads;
    QList<quint64> marks;
    int started = 0;
    bool underWay = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<QUrl> urls{QUrl(u"http://www.baidu.com/s?wd=a"_s),
        QUrl(u"http://www.baidu.com/s?wd=b"_s), QUrl(u"http://www.baidu.com/s?wd=a&t=1"_s),
        QUrl(u"about:blank"_s), QUrl(u"https://wappass.baidu.com/static/captcha/tuxing.html"_s),
        QUrl(u"http://elsewhere.test/"_s)};
    static const QList<QString> texts{QString(), u"请稍候"_s, u"空气质量指数： 85 良 数据来源：站"_s};
    static const QList<QString> titles{QString(), u"百度安全验证"_s};
    static const QList<int> errors{0, -3, -101, -105, 200, 503};

    Bytes in(data, size);
    Driver driver;
    driver.machine.setTimeLimit(std::chrono::milliseconds(Limit));
    while (!in.atEnd()) {
        const uint8_t op = in.next();
        switch ((op & 0x0f) % 10) {
        case 0:
            driver.send(M::Navigate{in.pick(urls), bool(op & 0x10)});
            break;
        case 1:
            driver.send(M::Stop{});
            break;
        case 2: {
            const auto status = M::LoadReport::Status(in.next() % 4);
            const QUrl url = in.pick(urls);
            const int code = in.pick(errors);
            using D = NavigationEnd::Error::Domain;
            driver.send(M::LoadReport{status, url,
                {code > 0      ? D::HttpStatus
                        : code ? D::Connection
                               : D::None,
                    code}});
            break;
        }
        case 3:
            driver.send(M::Progress{});
            break;
        case 4:
            driver.send(M::UrlChanged{in.pick(urls)});
            break;
        case 5:
            driver.send(M::NavigationRequest{in.pick(urls), bool(op & 0x10), bool(op & 0x20)});
            break;
        case 6:
            if (!driver.marks.isEmpty())
                driver.send(M::MarkAnswer{in.pick(driver.marks)});
            break;
        case 7:
            if (!driver.reads.isEmpty()) {
                const M::Read read = in.pick(driver.reads);
                const auto kind = M::DocumentAnswer::Kind(in.next() % 4);
                const QString text = in.pick(texts);
                const QString title = in.pick(titles);
                const QUrl address = in.pick(urls);
                driver.send(M::DocumentAnswer{read.ticket, read.asItStands, kind, text, title, address,
                    (op & 0x10) ? int(in.next()) * 10 : -1});
            }
            break;
        case 8:
            driver.wait(in.next() * 8, bool(op & 0x10));
            break;
        case 9:
            driver.send(M::RendererGone{});
            break;
        }
    }
    // The page says nothing more: the navigation under way still ends, in time.
    if (driver.underWay) {
        const int deadline = driver.started + Limit + int(M::ExpiryReadFor.count());
        driver.wait(std::max(0, deadline - driver.clock.now), false);
        if (driver.underWay)
            fail("a navigation that never ends", driver.log);
    }
    return 0;
}
