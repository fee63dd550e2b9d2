// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "MeteoServer.h"
#include "PageServer.h"
#include "ReadingTint.h"
#include "StatusBar.h"
#include "Unit1.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// How each lookup ends, as the user is told: the real engine against a local server, each case
// started while an earlier lookup's page, its reading on screen, is still loading.
Q_DECLARE_METATYPE(MeteoServer::Answer)

namespace {

// How the search host answers a lookup, each the way a real server or network does it.
enum class Answer {
    Reading, // a page with a reading
    HttpErrorWithReading, // HTTP 503, with a page with a reading
    NoReading, // a page without one
    HttpError, // HTTP 503, with a page without a reading
    LoginRefused, // HTTP 401 asking for a login, with a page of its own
    NoContent, // HTTP 204
    Download, // a file to save, not a page
    RedirectLoop, // a redirect to itself, over and over
    Refused, // nothing listens on the port
    Dropped, // the connection closed before any answer
    DroppedAfterReading, // the page up to its reading, then the connection broken
    RestrictedPort, // a port Chromium never loads from (X11's)
    UnknownHost, // a name that does not resolve
    NeverFinishes, // a page with a reading that keeps loading
    NeverAnswers, // the connection held open without a word
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestOutcomes : public QObject, private LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyLookupEndsOnce_data();
    void everyLookupEndsOnce();
    void readingIsTintedNotChanged();
    void clearTakesTheOutcomeAway();
    void outcomeIsOnScreen();
    void searchHostHearsChinese();
    void longSentenceIsShortenedInItsMiddle_data();
    void longSentenceIsShortenedInItsMiddle();
    void linkWithoutBrowser();
    void secondSourceAndTheWayOn_data();
    void secondSourceAndTheWayOn();
    void windowClosedWhileOpenMeteoIsAsked();

private:
    // A page with the city's reading on screen whose frame never ends: it loads until stopped.
    QByteArray stillLoadingReading(const QString &city, int index);
    // Makes the search host answer 北京's search as `answer` says, its page showing the reading
    // `shown`; returns the search host to look it up on (empty when none could be made).
    QString answerBeijing(Answer answer, const QString &shown);
    bool parked() const { return form->WebBrowser1->LocationURL() == QUrl(u"about:blank"_s); }
    // The status bar's messages so far, empty ones (cleared) left out.
    QStringList messages() const;
    bool busy() const { return form->Memo1->viewport()->testAttribute(Qt::WA_SetCursor); }
    // The tooltip the status bar shows with the pointer resting on its sentence; empty for none.
    QString statusToolTip() const;

    // Short enough for a quick suite, long enough for a page from this machine.
    static constexpr std::chrono::milliseconds TimeLimit = 4s;

    std::unique_ptr<QSignalSpy> statusChanges;
};

void TestOutcomes::init()
{
    setUp();
    form->WebBrowser1->setTimeLimit(TimeLimit);
    statusChanges = std::make_unique<QSignalSpy>(form->StatusBar1, &QStatusBar::messageChanged);
}

void TestOutcomes::cleanup()
{
    QCOMPARE(boxes->boxes.size(), 0);
    statusChanges.reset();
    tearDown();
}

QByteArray TestOutcomes::stillLoadingReading(const QString &city, int index)
{
    return stillLoading(reading(city, u" %1 良"_s.arg(index)));
}

QStringList TestOutcomes::messages() const
{
    return statusMessages(*statusChanges);
}

void TestOutcomes::everyLookupEndsOnce_data()
{
    QTest::addColumn<Answer>("answer"); // how the search host answers 北京's search
    QTest::addColumn<QString>("shown"); // the reading its page shows, if it shows one
    QTest::addColumn<QString>("status"); // %1: the search host
    QTest::addColumn<QString>("line"); // empty: nothing is added
    QTest::addColumn<QString>("body"); // the body text read, for a lookup that adds nothing

    QTest::newRow("reading") << Answer::Reading << u"85 良"_s << u"北京：85，2级 良。可以正常进行室外活动。"_s
                             << u"北京空气质量指数：85 良"_s << QString();
    QTest::newRow("reading, full-width number after spaces")
        << Answer::Reading << u"　２０１ 良"_s << u"北京：201，5级 重度。所有人应适当减少室外活动。"_s
        << u"北京空气质量指数：　２０１ 良"_s << QString();
    QTest::newRow("reading without a number")
        << Answer::Reading << u"暂无 良"_s << u"搜索结果中北京的空气质量指数没有数值。"_s
        << u"北京空气质量指数：暂无 良"_s << QString();
    QTest::newRow("no reading") << Answer::NoReading << QString()
                                << u"没有在搜索结果中找到北京的空气质量指数。"_s << QString() << u"无结果"_s;
    QTest::newRow("HTTP 503") << Answer::HttpError << QString()
                              << u"搜索网站返回错误 503，没有给出北京的结果。"_s << QString()
                              << u"服务繁忙"_s;
    QTest::newRow("HTTP 503 with a reading")
        << Answer::HttpErrorWithReading << u"160 良"_s << u"北京：160，4级 中度。对敏感人群影响较大。"_s
        << u"北京空气质量指数：160 良"_s << QString();
    // A refused login reads the page the server sent with it.
    QTest::newRow("login refused") << Answer::LoginRefused << QString()
                                   << u"搜索网站返回错误 401，没有给出北京的结果。"_s << QString()
                                   << u"请登录"_s;
    QTest::newRow("no content") << Answer::NoContent << QString() << u"搜索网站 %1 没有返回页面。"_s
                                << QString() << QString();
    QTest::newRow("download") << Answer::Download << QString() << u"搜索网站 %1 没有返回页面。"_s << QString()
                              << QString();
    QTest::newRow("too many redirects")
        << Answer::RedirectLoop << QString() << u"无法打开搜索网站 %1 的页面（错误 -310）。"_s << QString()
        << QString();
    QTest::newRow("connection refused")
        << Answer::Refused << QString() << u"搜索网站 %1 拒绝了连接。"_s << QString() << QString();
    QTest::newRow("connection dropped")
        << Answer::Dropped << QString() << u"与搜索网站 %1 的连接中断了。"_s << QString() << QString();
    // The page got as far as its reading before the connection broke: what it shows is read.
    QTest::newRow("connection dropped after the reading")
        << Answer::DroppedAfterReading << u"63 良"_s << u"北京：63，2级 良。可以正常进行室外活动。"_s
        << u"北京空气质量指数：63 良"_s << QString();
    // A port Chromium never loads from (X11's), as a configured search host may carry.
    QTest::newRow("restricted port") << Answer::RestrictedPort << QString()
                                     << u"搜索网站 127.0.0.1:6000 的端口留给其他协议，浏览器引擎拒绝访问。"_s
                                     << QString() << QString();
    QTest::newRow("name not resolved") << Answer::UnknownHost << QString()
                                       << u"找不到搜索网站 %1（域名无法解析）。"_s << QString() << QString();
    QTest::newRow("never finishes, reading on screen")
        << Answer::NeverFinishes << u" 42 良"_s << u"北京：42，1级 优。参加户外活动呼吸清新空气。"_s
        << u"北京空气质量指数： 42 良"_s << QString();
    QTest::newRow("never answers") << Answer::NeverAnswers << QString() << u"查询超时（4 秒）。"_s
                                   << QString() << QString();
}

QString TestOutcomes::answerBeijing(Answer answer, const QString &shown)
{
    const QString wd = u"北京空气质量指数"_s;
    const auto replying = [](int status, const QByteArray &contentType, const QByteArray &body,
                              const QList<std::pair<QByteArray, QByteArray>> &headers = {}) {
        return [=](const PageServer::Request &, QTcpSocket *socket) {
            PageServer::reply(socket, status, contentType, body, headers);
        };
    };
    const QByteArray page = reading(u"北京"_s, shown);
    switch (answer) {
    case Answer::Reading:
        answers.insert(wd, replying(200, "text/html; charset=utf-8", page));
        break;
    case Answer::HttpErrorWithReading:
        answers.insert(wd, replying(503, "text/html; charset=utf-8", page));
        break;
    case Answer::NoReading:
        break; // the server's page for any search: no reading
    case Answer::HttpError:
        answers.insert(wd, replying(503, "text/html; charset=utf-8", PageServer::html(u"服务繁忙"_s)));
        break;
    case Answer::LoginRefused:
        answers.insert(wd,
            replying(401, "text/html; charset=utf-8", PageServer::html(u"请登录"_s),
                {{"WWW-Authenticate", "Basic realm=\"aqi\""}}));
        break;
    case Answer::NoContent:
        answers.insert(wd, replying(204, "text/html", {}));
        break;
    case Answer::Download:
        answers.insert(wd,
            replying(200, "application/octet-stream", QByteArray(4096, '\1'),
                {{"Content-Disposition", "attachment; filename=aqi.bin"}}));
        break;
    case Answer::RedirectLoop:
        answers.insert(wd, [](const PageServer::Request &request, QTcpSocket *socket) {
            PageServer::reply(socket, 302, "text/html", {},
                {{"Location", "/s?wd=" + QUrl::toPercentEncoding(request.value(u"wd"_s)) + "&n=1"}});
        });
        break;
    case Answer::Dropped:
        answers.insert(wd, [](const PageServer::Request &, QTcpSocket *socket) { socket->abort(); });
        break;
    case Answer::DroppedAfterReading:
        answers.insert(wd, [page](const PageServer::Request &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(page.size() * 2) + "\r\n\r\n" + page);
            socket->flush();
            QTimer::singleShot(300, socket, [socket] { socket->abort(); });
        });
        break;
    case Answer::NeverFinishes:
        answers.insert(wd, replying(200, "text/html; charset=utf-8", stillLoading(page)));
        break;
    case Answer::NeverAnswers:
        answers.insert(wd, [this](const PageServer::Request &, QTcpSocket *socket) { held << socket; });
        break;
    case Answer::Refused: {
        QTcpServer closed;
        if (!closed.listen(QHostAddress::LocalHost))
            return QString();
        return u"127.0.0.1:%1"_s.arg(closed.serverPort()); // closed as it goes
    }
    case Answer::RestrictedPort:
        return u"127.0.0.1:6000"_s;
    case Answer::UnknownHost:
        return u"nosuchhost.invalid"_s; // the test engine resolves no .invalid name
    }
    return server->host();
}

void TestOutcomes::everyLookupEndsOnce()
{
    QFETCH(Answer, answer);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    QFETCH(QString, line);
    QFETCH(QString, body);

    const QString host = answerBeijing(answer, shown);
    QVERIFY(!host.isEmpty());
    // The worst state to start from: an earlier lookup's page, its reading on screen, still loading.
    answers.insert(u"广州空气质量指数"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", stillLoadingReading(u"广州"_s, 80));
    });
    lookup(u"广州"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));
    QCOMPARE(QUrlQuery(form->WebBrowser1->LocationURL()).queryItemValue(u"wd"_s, QUrl::FullyDecoded),
        u"广州空气质量指数"_s);
    QVERIFY(busy());

    form->setSearchHost(host);
    lookup(u"北京"_s);
    const QString expected = status.contains(u"%1"_s) ? status.arg(host) : status;
    LUMORA_TRY_COMPARE(messages().size(), 3, 20000);
    // The lookup it replaced said nothing of its own; this one said it was loading, then how it ended.
    QCOMPARE(messages(), (QStringList{u"正在查询广州…"_s, u"正在查询北京…"_s, expected}));
    QCOMPARE(form->StatusBar1->currentMessage(), expected);
    QCOMPARE(form->StatusBar1->accessibleName(), expected);
    QVERIFY(!busy());
    QCOMPARE(form->Memo1->toPlainText(), line);
    if (line.isEmpty()) {
        // Nothing read, nothing parked: the browser stays where the lookup left it, and what was
        // read is the lookup's own answer, never the page with a reading it replaced.
        QCOMPARE(form->WebBrowser1->bodyText(), body);
        QVERIFY(!parked());
    } else {
        LUMORA_TRY_VERIFY(parked(), 20000);
    }
    // And that was its one outcome: nothing comes after it, nor from the replaced page, which
    // has finished by now (stopping it ended its frame).
    QVERIFY(!waitUntil([&] { return messages().size() > 3; }, 1500));
    QCOMPARE(form->Memo1->toPlainText(), line);
    // The browser said "完成" once for it, and once more for the empty page it was parked on.
    QCOMPARE(completed->count(), line.isEmpty() ? 1 : 2);
    // Whatever the answer was, no extra window came of it (nor a dialog: cleanup() checks).
    QCOMPARE(visibleTopLevelWindows(), 1);

    // The browser is still good for the next lookup, and reads its city.
    form->setSearchHost(server->host());
    answers.remove(u"北京空气质量指数"_s);
    pages.insert(u"北京空气质量指数"_s, reading(u"北京"_s, u" 44 良"_s));
    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 44 良"_s, 20000);
}

void TestOutcomes::readingIsTintedNotChanged()
{
    // A reading with a number: its line is tinted in its level's colour, and nothing else changes.
    answers.insert(u"成都空气质量指数"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(u"成都"_s, u" 230 重度"_s));
    });
    lookup(u"成都"_s);
    const QString line = u"成都空气质量指数： 230 重度"_s;
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), line, 20000);
    const auto &level = AirQualityLevel::forIndex(230);
    QCOMPARE(level.grade, 5);

    // The tint is behind the whole line, beyond the text too, in the level's colour.
    const QImage shown = form->Memo1->viewport()->grab().toImage();
    const QRect firstLine = form->Memo1->cursorRect(QTextCursor(form->Memo1->document()->firstBlock()));
    const QPoint beyondText(shown.width() - 10, firstLine.center().y());
    QCOMPARE(shown.pixelColor(beyondText * shown.devicePixelRatio()).rgb(), readingTint(level).rgb());
    // Below the reading, the area is as it was.
    const QPoint belowText(shown.width() - 10, shown.height() - 10);
    QCOMPARE(
        shown.pixelColor(belowText * shown.devicePixelRatio()), form->Memo1->palette().color(QPalette::Base));
    // Each level has a tint of its own.
    QSet<QRgb> tints;
    for (const auto &each : AirQualityLevel::levels())
        tints.insert(readingTint(each).rgb());
    QCOMPARE(tints.size(), 6);

    // The text, and what is copied, are the reading as it came.
    QCOMPARE(form->Memo1->toPlainText(), line);
    form->Memo1->selectAll();
    form->Memo1->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), line);
    // A screen reader hears the level the tint shows.
    QVERIFY2(form->Memo1->accessibleDescription().endsWith(u"。成都：230，5级 重度"_s),
        qPrintable(form->Memo1->accessibleDescription()));

    // Deleting the line by hand takes its tint and its level away.
    form->Memo1->selectAll();
    QTest::keyClick(form->Memo1, Qt::Key_Delete);
    QVERIFY(form->Memo1->extraSelections().isEmpty());
    QVERIFY(!form->Memo1->accessibleDescription().contains(u"成都"_s));
}

void TestOutcomes::clearTakesTheOutcomeAway()
{
    lookup(u"上海"_s);
    LUMORA_TRY_COMPARE(
        form->StatusBar1->currentMessage(), u"没有在搜索结果中找到上海的空气质量指数。"_s, 20000);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QVERIFY(form->StatusBar1->currentMessage().isEmpty());
    QCOMPARE(form->StatusBar1->accessibleName(), u"状态栏"_s);

    // While a lookup loads, 清空 empties the results but the status still says it is loading.
    answers.insert(
        u"上海空气质量指数"_s, [this](const PageServer::Request &, QTcpSocket *socket) { held << socket; });
    lookup(u"上海"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QCOMPARE(form->StatusBar1->currentMessage(), u"正在查询上海…"_s);
}

// What the screen shows of a widget: its part of the window as last sent to the screen.
static QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestOutcomes::outcomeIsOnScreen()
{
    // Not only what the status bar holds: what the window shows follows each message.
    QStatusBar *status = form->StatusBar1;
    const auto painted = [status] { return status->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage empty = painted();
    lookup(u"上海"_s);
    LUMORA_TRY_COMPARE(status->currentMessage(), u"没有在搜索结果中找到上海的空气质量指数。"_s, 20000);
    QVERIFY(painted() != empty);
    QTRY_COMPARE(onScreen(status), painted());
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QTRY_COMPARE(onScreen(status), empty);
}

void TestOutcomes::searchHostHearsChinese()
{
    // This test runs under the C locale: the language comes from the program, not the machine.
    QCOMPARE(QString::fromLocal8Bit(qgetenv("LC_ALL")), u"C"_s);
    lookup(u"西安"_s);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
    const QByteArray language = server->requestsFor(u"/s"_s).first().header("Accept-Language");
    QVERIFY2(language.startsWith("zh-CN"), language.constData());
}

QString TestOutcomes::statusToolTip() const
{
    QToolTip::hideText();
    const QPoint at(20, form->StatusBar1->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, form->StatusBar1->mapToGlobal(at));
    QCoreApplication::sendEvent(form->StatusBar1, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void TestOutcomes::longSentenceIsShortenedInItsMiddle_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("outcome"); // the sentence after the city
    QTest::addColumn<bool>("shortened");
    const QString level3 = u"：120，3级 轻度。敏感人群减少体力消耗大的户外活动。"_s;
    QTest::newRow("乌鲁木齐, 4级") << u"乌鲁木齐"_s << 185 << u"：185，4级 中度。对敏感人群影响较大。"_s
                                   << false;
    // The longest advice: what is left of the bar's 390 pixels, beside the trend's button, is the
    // city's, then the advice's.
    QTest::newRow("乌鲁木齐, 3级") << u"乌鲁木齐"_s << 120 << level3 << true;
    QTest::newRow("克孜勒苏柯尔克孜自治州") << u"克孜勒苏柯尔克孜自治州"_s << 120 << level3 << true;
    QTest::newRow("the longest name taken") << u"长"_s.repeated(62) + u"城市"_s << 120 << level3 << true;
}

void TestOutcomes::longSentenceIsShortenedInItsMiddle()
{
    QFETCH(QString, city);
    QFETCH(int, index);
    QFETCH(QString, outcome);
    QFETCH(bool, shortened);
    answers.insert(city + u"空气质量指数"_s, [city, index](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(city, u" %1 污染"_s.arg(index)));
    });
    lookup(city);
    const QString sentence = city + outcome;
    LUMORA_TRY_COMPARE(form->StatusBar1->currentMessage(), sentence, 20000);
    // What is read, by tests and screen readers alike, is the whole sentence.
    QCOMPARE(form->StatusBar1->accessibleName(), sentence);
    const QString painted = form->StatusBar1->paintedSentence();
    QVERIFY(form->StatusBar1->fontMetrics().horizontalAdvance(painted) < form->StatusBar1->width());
    if (!shortened) {
        QCOMPARE(painted, sentence);
        QCOMPARE(statusToolTip(), QString());
        return;
    }
    // The city loses its middle first, then the advice if need be: the reading stays whole, and
    // the sentence still ends as it does.
    const QString reading = outcome.left(outcome.indexOf(u'。') + 1); // "：120，3级 轻度。"
    const qsizetype at = painted.indexOf(reading);
    QVERIFY2(at > 0, qPrintable(painted));
    const QString shownCity = painted.left(at);
    QVERIFY2(shownCity.size() >= 3 && shownCity.size() <= city.size(), qPrintable(painted));
    const qsizetype ellipsis = shownCity.indexOf(u'…');
    QVERIFY2(ellipsis > 0 && ellipsis < shownCity.size() - 1, qPrintable(painted));
    QVERIFY(city.startsWith(shownCity.left(ellipsis)));
    QVERIFY(city.endsWith(shownCity.mid(ellipsis + 1)));
    QVERIFY2(painted.endsWith(outcome.right(3)), qPrintable(painted));
    QCOMPARE(statusToolTip(), sentence);
}

void TestOutcomes::linkWithoutBrowser()
{
    // The worst state to start from: a lookup's page, its reading on screen, still loading.
    answers.insert(u"广州空气质量指数"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", stillLoadingReading(u"广州"_s, 80));
    });
    lookup(u"广州"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));

    QList<QUrl> tried;
    form->setShellOpener([&](const QUrl &url, const OpenRefused &refused) {
        tried << url;
        refused(); // no browser took it
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    form->setShellOpener([](const QUrl &, const OpenRefused &refused) { refused(); });
    QCOMPARE(tried.size(), 1);
    const QString address = tried[0].toString();
    const QString sentence = u"没有浏览器能打开这个地址，请手动打开：%1"_s.arg(address);
    QCOMPARE(form->StatusBar1->currentMessage(), sentence);
    QCOMPARE(form->StatusBar1->accessibleName(), sentence);

    // Too long for the bar: the address loses its middle, its beginning and end are shown, and
    // the whole sentence is the tooltip.
    const QString painted = form->StatusBar1->paintedSentence();
    const QString intro = u"没有浏览器能打开这个地址，请手动打开："_s;
    QVERIFY2(
        painted.startsWith(intro + u"htt"_s) && painted.contains(u'…') && painted.endsWith(address.right(2)),
        qPrintable(painted));
    QCOMPARE(statusToolTip(), sentence);

    // 复制地址 puts the whole address on the clipboard; it is a control of its own, reached with
    // Tab and named for screen readers.
    const QList<QToolButton *> actions = form->StatusBar1->actionButtons();
    QCOMPARE(actions.size(), 1);
    const QPointer<QToolButton> copy = actions[0];
    QVERIFY(copy->isVisible());
    QCOMPARE(copy->text(), u"复制地址"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(copy)->text(QAccessible::Name), u"复制地址"_s);
    QVERIFY(copy->focusPolicy() & Qt::TabFocus);
    QVERIFY(copy->geometry().left() > form->StatusBar1->fontMetrics().horizontalAdvance(painted));
    QGuiApplication::clipboard()->clear();
    copy->setFocus();
    QTest::keyClick(copy, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), address);
    // And says that it did.
    QCOMPARE(copy->text(), u"已复制"_s);

    // The lookup's outcome takes the place of the sentence, and its action goes with it: the
    // reading brings its own.
    LUMORA_TRY_COMPARE(
        form->StatusBar1->currentMessage(), u"广州：80，2级 良。可以正常进行室外活动。"_s, 20000);
    QCOMPARE(form->StatusBar1->actionButtons().size(), 1);
    QCOMPARE(form->StatusBar1->actionButtons().constFirst()->text(), u"趋势"_s);
    QTRY_VERIFY(copy.isNull());
}

void TestOutcomes::secondSourceAndTheWayOn_data()
{
    QTest::addColumn<QString>("page"); // how the search host answers: "robot check", "no reading", "503"
    QTest::addColumn<MeteoServer::Answer>("meteo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("line"); // empty: nothing is added
    QTest::addColumn<QString>("detail"); // the tooltip's second line; empty: none
    QTest::addColumn<bool>("wayOn"); // "在浏览器中打开" is offered

    using A = MeteoServer::Answer;
    const QString model =
        u"北京空气质量指数：80 良 首要污染物 PM2.5，浓度 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）"_s;
    const QString modelSentence = u"北京：80，2级 良（模型估算；%1）。可以正常进行室外活动。"_s;
    QTest::newRow("robot check, Open-Meteo reads")
        << u"robot check"_s << A::Reading << modelSentence.arg(u"搜索网站要求人机验证"_s) << model
        << QString() << true;
    QTest::newRow("robot check, Open-Meteo has none")
        << u"robot check"_s << A::NoSuchPlace << u"搜索网站要求人机验证，没有给出北京的结果。"_s << QString()
        << u"Open-Meteo 没有找到“北京”。"_s << true;
    QTest::newRow("no reading, Open-Meteo reads")
        << u"no reading"_s << A::Reading << modelSentence.arg(u"搜索结果中没有读数"_s) << model << QString()
        << true;
    // The page's passage without a figure is its line, as ever; the reading is the second source's.
    QTest::newRow("暂无, Open-Meteo reads")
        << u"暂无"_s << A::Reading << modelSentence.arg(u"搜索结果中的指数没有数值"_s)
        << u"北京空气质量指数：暂无\n"_s + model << QString() << true;
    QTest::newRow("暂无, Open-Meteo has none")
        << u"暂无"_s << A::NoSuchPlace << u"搜索结果中北京的空气质量指数没有数值。"_s
        << u"北京空气质量指数：暂无"_s << u"Open-Meteo 没有找到“北京”。"_s << true;
    QTest::newRow("HTTP 503, Open-Meteo errs")
        << u"503"_s << A::ErrorJson << u"搜索网站返回错误 503，没有给出北京的结果。"_s << QString()
        << u"Open-Meteo 返回错误 400：Cannot initialize WeatherVariable。"_s << true;
}

void TestOutcomes::secondSourceAndTheWayOn()
{
    QFETCH(QString, page);
    QFETCH(MeteoServer::Answer, meteo);
    QFETCH(QString, status);
    QFETCH(QString, line);
    QFETCH(QString, detail);
    QFETCH(bool, wayOn);

    MeteoServer openMeteo;
    openMeteo.set(u"北京"_s, meteo);
    LookupSettings settings = form->WebBrowser1->settings();
    settings.sources = LookupSettings::Sources::Auto;
    settings.geocoding = QUrl(openMeteo.geocoding());
    settings.airQuality = QUrl(openMeteo.airQuality());
    form->setSettings(settings);
    QList<QUrl> opened;
    form->setShellOpener([&opened](const QUrl &url, const OpenRefused &) { opened << url; });

    answers.insert(u"北京空气质量指数"_s, [page](const PageServer::Request &request, QTcpSocket *socket) {
        if (page == u"robot check"_s) {
            // The search site's own verification host, the lookup's address along as backurl.
            const QByteArray back = QUrl::toPercentEncoding(u"/s?wd="_s + request.value(u"wd"_s));
            PageServer::reply(socket, 302, "text/html", {},
                {{"Location", "http://wappass.baidu.invalid/static/captcha/tuxing.html?backurl=" + back}});
        } else if (page == u"暂无"_s) {
            PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(u"北京"_s, u"暂无"_s));
        } else {
            PageServer::reply(socket, page == u"503"_s ? 503 : 200, "text/html; charset=utf-8",
                PageServer::html(u"抱歉，没有找到相关结果"_s));
        }
    });
    // The worst state to start from: an earlier lookup's page, its reading on screen, still loading.
    answers.insert(u"广州空气质量指数"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", stillLoadingReading(u"广州"_s, 80));
    });
    lookup(u"广州"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));

    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(messages().size(), 3, 20000);
    QCOMPARE(messages(), (QStringList{u"正在查询广州…"_s, u"正在查询北京…"_s, status}));
    QCOMPARE(form->StatusBar1->accessibleName(), status);
    QCOMPARE(form->Memo1->toPlainText(), line);
    // The second source's reason, when neither had a reading, is in the tooltip below the sentence;
    // otherwise the tooltip is the sentence itself, if it had to be shortened.
    const QString tip = form->StatusBar1->toolTipText();
    if (detail.isEmpty())
        QVERIFY2(tip.isEmpty() || tip == status, qPrintable(tip));
    else
        // Both sources asked after the page say why: the stations (here at a closed port) first.
        QCOMPARE(tip, status + u"\n无法连接国控站点平台（服务器 127.0.0.1:9 拒绝了连接）。 "_s + detail);

    // The way on opens the lookup's own search address in the user's browser, by keyboard too.
    // A reading, from either source, also offers its trend.
    QList<QToolButton *> buttons = form->StatusBar1->actionButtons();
    QStringList labels;
    for (const QToolButton *button : std::as_const(buttons))
        labels << button->text();
    // Only a reading, from either source, has a trend: a passage without a figure has none.
    const bool read = status.contains(u"级"_s);
    QStringList expected;
    if (read)
        expected << u"趋势"_s;
    if (wayOn)
        expected << u"在浏览器中打开"_s;
    QCOMPARE(labels, expected);
    // Beside both buttons a sentence too long for the bar loses its reason or advice, never the
    // index or its level.
    const QString painted = form->StatusBar1->paintedSentence();
    QVERIFY(form->StatusBar1->fontMetrics().horizontalAdvance(painted) < buttons.constFirst()->x());
    if (read)
        QVERIFY2(painted.startsWith(u"北京：80，2级 良（模型估算；"_s), qPrintable(painted));
    if (read) {
        // "趋势" opens the city's trend window.
        QTest::keyClick(buttons.constFirst(), Qt::Key_Space);
        const auto trendShown = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.cbegin(), windows.cend(),
                [](const QWidget *w) { return w->isVisible() && w->windowTitle() == u"北京 · 空气趋势"_s; });
        };
        QTRY_VERIFY(trendShown());
    }
    if (!wayOn)
        return;
    QToolButton *open = buttons.constLast();
    QCOMPARE(open->text(), u"在浏览器中打开"_s);
    QCOMPARE(open->accessibleName().isEmpty() ? open->text() : open->accessibleName(), u"在浏览器中打开"_s);
    QVERIFY(open->focusPolicy() & Qt::TabFocus);
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open, Qt::Key_Space);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.constFirst().host(), QUrl(u"http://"_s + server->host()).host());
    QCOMPARE(opened.constFirst().path(), u"/s"_s);
    QCOMPARE(
        QUrlQuery(opened.constFirst()).queryItemValue(u"wd"_s, QUrl::FullyDecoded), u"北京空气质量指数"_s);
}

void TestOutcomes::windowClosedWhileOpenMeteoIsAsked()
{
    // The window ends with a lookup still waiting for the second source: its request and its time
    // limit go with the window, and nothing reaches a window that is gone.
    MeteoServer openMeteo;
    openMeteo.set(u"北京"_s, MeteoServer::Answer::Never);
    LookupSettings settings = form->WebBrowser1->settings();
    settings.sources = LookupSettings::Sources::Auto;
    settings.geocoding = QUrl(openMeteo.geocoding());
    settings.airQuality = QUrl(openMeteo.airQuality());
    settings.secondSourceTimeLimit = 1s;
    form->setSettings(settings);
    pages.insert(u"北京空气质量指数"_s, PageServer::html(u"抱歉，没有找到相关结果"_s));
    lookup(u"北京"_s);
    QVERIFY(waitUntil([&] { return !openMeteo.requestsFor(u"/v1/air-quality"_s).isEmpty(); }, 20000));
    QVERIFY(form->Memo1->viewport()->testAttribute(Qt::WA_SetCursor)); // still looking

    form.reset();
    // Past the second source's time limit, whose end would have reported to the window.
    QTest::qWait(1500);
    QCOMPARE(openMeteo.requestsFor(u"/v1/air-quality"_s).size(), 1);
}

LUMORA_GUI_TEST_MAIN(TestOutcomes)
#include "tst_outcomes.moc"
