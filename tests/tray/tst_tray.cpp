// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "MeteoServer.h"
#include "PageServer.h"
#include "PrivateBus.h"
#include "ProcessTree.h"
#include "StandInTrayHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int NoReading = -1;
constexpr int PaceMs = 2500;

const QString ItemInterface = u"org.kde.StatusNotifierItem"_s;

QByteArray readingPage(const QString &city, int index)
{
    return PageServer::html(u"<h1>%1_PM2.5监测网</h1><div>空气质量指数： %2<br>\n首要污染物：PM2.5</div>"
                            u"<p>数据来源：监测站</p>"_s.arg(city)
                                .arg(index));
}

// An IconPixmap or a tooltip's pixmaps: a(iiay), ARGB32 in network byte order.
QList<QImage> imagesFrom(const QDBusArgument &argument)
{
    QList<QImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + 4 * (y * width + x);
                if (4 * (y * width + x) + 3 < bytes.size())
                    image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        images.append(image);
    }
    argument.endArray();
    return images;
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The colour on the lens's rim, straight above its centre, as the icon draws it at this size.
QRgb rimColour(const QImage &image)
{
    const qreal side = image.width();
    const bool small = side < 32;
    const qreal outer = small ? side / 2 : side * 0.40;
    const qreal rim = qMax(2.0, side * (small ? 0.13 : 0.10));
    const qreal centre = small ? side / 2 : side * 0.42;
    return image.pixel(int(centre), int(centre - outer + rim / 2));
}

} // namespace

// `lumora --tray` on a display of the test's own, with a stand-in tray host on a private bus:
// what a host reads of the item (its title, its tooltip, its icon) before the first reading,
// after a reading and after a failed round; and what happens without a host.
class TestTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void showsTheReading();
    void menu();
    void withoutTrayHost_data();
    void withoutTrayHost();

private:
    // Starts the tray with its rounds PaceMs apart, or at the pace its options give.
    void startTray(const QStringList &arguments, bool testPace = true);
    // The tray menu's entries by label, as the host reads them (com.canonical.dbusmenu).
    QHash<QString, int> menuEntries(QStringList *labels) const;
    void clickMenuEntry(int id) const;
    // The item's property over the bus.
    QVariant property(const QString &name) const;
    QString toolTip() const;
    QList<QImage> iconPixmaps() const;

    QProcess xserver;
    QString display;
    QTemporaryDir tmp;
    PageServer server;
    QHash<QString, QList<int>> answers;
    QHash<QString, int> asked;
    int firstDelayMs = 0;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<StandInTrayHost> watcher;
    std::unique_ptr<QProcess> tray;
};

void TestTray::initTestCase()
{
    QVERIFY(tmp.isValid());
    // What the tray leaves behind becomes this test's child, to be found.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    xserver.start(u"Xvfb"_s,
        {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY2(xserver.waitForStarted(), "Xvfb is missing: scripts/install-deps test");
    QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine(), 10000);
    display = u":"_s + QString::fromLatin1(xserver.readLine().trimmed());
    server.handle(u"/s"_s, [this](const PageServer::Request &request, QTcpSocket *socket) {
        const QString city = request.value(u"wd"_s).chopped(6);
        const QList<int> indices = answers.value(city, {100});
        const int n = asked[city]++;
        const int index = indices.value(qMin(n, indices.size() - 1));
        QPointer<QTcpSocket> s(socket);
        QTimer::singleShot(n == 0 ? firstDelayMs : 0, this, [s, city, index] {
            if (s)
                PageServer::reply(s, 200, "text/html; charset=utf-8",
                    index == NoReading ? PageServer::html(u"<p>没有结果</p>"_s) : readingPage(city, index));
        });
    });
}

void TestTray::cleanupTestCase()
{
    xserver.terminate();
    xserver.waitForFinished(5000);
}

void TestTray::init()
{
    answers.clear();
    asked.clear();
    firstDelayMs = 0;
    bus = std::make_unique<PrivateBus>();
    QVERIFY(bus->start());
}

void TestTray::cleanup()
{
    if (tray && tray->state() != QProcess::NotRunning) {
        ::kill(pid_t(tray->processId()), SIGTERM);
        if (!tray->waitForFinished(20000))
            tray->kill();
        tray->waitForFinished();
    }
    tray.reset();
    watcher.reset();
    bus.reset();
}

void TestTray::startTray(const QStringList &arguments, bool testPace)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"WAYLAND_DISPLAY"_s, u"XAUTHORITY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    env.insert(u"DISPLAY"_s, display);
    env.insert(u"TMPDIR"_s, tmp.path());
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, tmp.path());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus->address());
    if (testPace)
        env.insert(u"LUMORA_WATCH_TEST_PACE_MS"_s, QString::number(PaceMs));
    tray = std::make_unique<QProcess>();
    tray->setProcessEnvironment(env);
    tray->start(QString::fromLocal8Bit(LUMORA_EXECUTABLE),
        QStringList{u"--tray"_s, u"--source=search"_s, u"--search-host"_s, server.host()} + arguments);
    QVERIFY(tray->waitForStarted());
}

QVariant TestTray::property(const QString &name) const
{
    if (!watcher || watcher->senders().isEmpty())
        return {};
    // Qt names the item's service in its registration and serves the item on that connection.
    QDBusMessage get = QDBusMessage::createMethodCall(watcher->senders().constFirst(),
        u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << ItemInterface << name;
    const QDBusMessage reply = bus->connection().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString TestTray::toolTip() const
{
    // (icon name, icon pixmaps, title, text)
    const QVariant value = property(u"ToolTip"_s);
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString iconName, title, text;
    argument.beginStructure();
    argument >> iconName;
    imagesFrom(argument);
    argument >> title >> text;
    argument.endStructure();
    return title;
}

QList<QImage> TestTray::iconPixmaps() const
{
    const QVariant value = property(u"IconPixmap"_s);
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    return imagesFrom(value.value<QDBusArgument>());
}

// Looking, a reading, another level, then a round without one: the tooltip and title say each,
// and the icon is in the level's colour at every size the host is offered, then grey.
void TestTray::showsTheReading()
{
    watcher = std::make_unique<StandInTrayHost>();
    QVERIFY(watcher->start(bus->connection()));
    answers = {{u"北京"_s, {186, 95, NoReading}}};
    firstDelayMs = 3000;
    startTray({u"北京"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->items().isEmpty(), 20000);

    // Before the first reading.
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), u"正在查询北京…"_s, 10000);
    QCOMPARE(property(u"Title"_s).toString(), u"正在查询北京…"_s);
    const QList<QImage> looking = iconPixmaps();

    // Each reading in its level's chart colour, drawn at each size (a scaled picture blurs the
    // rim), the sentence in tooltip and title.
    const auto checkColour = [](const QList<QImage> &images, QRgb colour) {
        QList<int> sides;
        for (const QImage &image : images) {
            sides << image.width();
            QCOMPARE(image.height(), image.width());
            QVERIFY2(distance(rimColour(image), colour) < 60,
                qPrintable(u"%1 px: %2"_s.arg(image.width()).arg(rimColour(image), 0, 16)));
        }
        for (int side : {16, 22, 24, 32, 48, 64})
            QVERIFY2(sides.contains(side), qPrintable(u"no %1 px icon"_s.arg(side)));
    };
    const QString moderate = u"北京：186，4级 中度。对敏感人群影响较大。"_s;
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), moderate, 30000);
    QCOMPARE(property(u"Title"_s).toString(), moderate);
    const QList<QImage> reading = iconPixmaps();
    checkColour(reading, 0xe8000b);
    if (QTest::currentTestFailed())
        return;

    const QString good = u"北京：95，2级 良。可以正常进行室外活动。"_s;
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), good, 30000);
    const QList<QImage> better = iconPixmaps();
    checkColour(better, 0xffde00);
    if (QTest::currentTestFailed())
        return;

    // The third round finds no reading: the last one stays, greyed, with the failure.
    QTRY_VERIFY_WITH_TIMEOUT(toolTip().contains(u"这一轮没有读数"_s), 30000);
    const QString stale = toolTip();
    QVERIFY2(stale.startsWith(good + u"\n"_s), qPrintable(stale));
    QVERIFY2(stale.contains(u"没有在搜索结果中找到北京的空气质量指数"_s), qPrintable(stale));
    const QList<QImage> greyed = iconPixmaps();
    checkColour(greyed, 0x9e9e9e);
    if (QTest::currentTestFailed())
        return;

    // The README's picture of the icon, as this host drew it: looking, two levels, greyed, each
    // at 64, 32 and 22 pixels.
    const QString picture = qEnvironmentVariable("LUMORA_TRAY_PICTURE");
    if (!picture.isEmpty()) {
        constexpr int Gap = 8;
        QImage sheet(4 * (64 + 32 + 22 + 4 * Gap), 64 + 2 * Gap, QImage::Format_ARGB32);
        sheet.fill(0xfff0f0f0);
        QPainter painter(&sheet);
        int x = Gap;
        for (const QList<QImage> &images : {looking, reading, better, greyed}) {
            for (int side : {64, 32, 22})
                for (const QImage &image : images)
                    if (image.width() == side) {
                        painter.drawImage(x, Gap + (64 - side) / 2, image);
                        x += side + Gap;
                    }
            x += Gap;
        }
        painter.end();
        QVERIFY(sheet.save(picture));
    }
}

namespace {

// A dbusmenu layout item, (ia{sv}av), and its children, depth first: each entry's id and label.
void readLayout(const QDBusArgument &item, QList<std::pair<int, QString>> &entries)
{
    int id = 0;
    QVariantMap properties;
    item.beginStructure();
    item >> id >> properties;
    if (properties.contains(u"label"_s))
        entries.append({id, properties.value(u"label"_s).toString()});
    item.beginArray();
    while (!item.atEnd()) {
        QDBusVariant child;
        item >> child;
        readLayout(child.variant().value<QDBusArgument>(), entries);
    }
    item.endArray();
    item.endStructure();
}

} // namespace

QHash<QString, int> TestTray::menuEntries(QStringList *labels) const
{
    const QString menuPath = property(u"Menu"_s).value<QDBusObjectPath>().path();
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher->senders().constFirst(), menuPath, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    get << 0 << -1 << QStringList{u"label"_s};
    const QDBusMessage reply = bus->connection().call(get, QDBus::Block, 5000);
    QHash<QString, int> ids;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return ids;
    QList<std::pair<int, QString>> entries;
    readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
    for (const auto &[id, label] : entries) {
        ids.insert(label, id);
        labels->append(label);
    }
    return ids;
}

void TestTray::clickMenuEntry(int id) const
{
    const QString menuPath = property(u"Menu"_s).value<QDBusObjectPath>().path();
    QDBusMessage event = QDBusMessage::createMethodCall(
        watcher->senders().constFirst(), menuPath, u"com.canonical.dbusmenu"_s, u"Event"_s);
    event << id << u"clicked"_s << QVariant::fromValue(QDBusVariant(0)) << 0u;
    bus->connection().call(event, QDBus::Block, 5000);
}

// The menu as the host shows it; 立即刷新 brings a round now (the pace is a day); 趋势 asks
// Open-Meteo for the city's trend; 打开 Lumora looks the city up in the window; 退出 ends the tray,
// windows and all, with status 0 and no engine process left.
void TestTray::menu()
{
    watcher = std::make_unique<StandInTrayHost>();
    QVERIFY(watcher->start(bus->connection()));
    answers = {{u"北京"_s, {186, 60}}};
    MeteoServer meteo;
    meteo.set(u"北京"_s, MeteoServer::Answer::Reading, 80);
    startTray({u"--every"_s, u"1440"_s, u"--open-meteo-geocoding"_s, meteo.geocoding(),
                  u"--open-meteo-air-quality"_s, meteo.airQuality(), u"北京"_s},
        false);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->items().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), u"北京：186，4级 中度。对敏感人群影响较大。"_s, 30000);

    QStringList labels;
    const QHash<QString, int> entries = menuEntries(&labels);
    QCOMPARE(labels, (QStringList{u"立即刷新"_s, u"趋势"_s, u"打开 Lumora"_s, u"退出"_s}));

    clickMenuEntry(entries.value(u"立即刷新"_s));
    QTRY_COMPARE_WITH_TIMEOUT(toolTip(), u"北京：60，2级 良。可以正常进行室外活动。"_s, 30000);
    QCOMPARE(asked.value(u"北京"_s), 2);

    const qint64 trayPid = tray->processId();
    QTRY_COMPARE_WITH_TIMEOUT(ProcessTree::members(trayPid), QList<qint64>{trayPid}, 10000);

    const QString geocodingPath = QUrl(meteo.geocoding()).path();
    clickMenuEntry(entries.value(u"趋势"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!meteo.requestsFor(geocodingPath).isEmpty(), 20000);
    QVERIFY(meteo.requestsFor(geocodingPath).constFirst().value(u"name"_s) == u"北京"_s);

    clickMenuEntry(entries.value(u"打开 Lumora"_s));
    QTRY_COMPARE_WITH_TIMEOUT(asked.value(u"北京"_s), 3, 30000);

    clickMenuEntry(entries.value(u"退出"_s));
    QVERIFY(tray->waitForFinished(20000));
    QCOMPARE(tray->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tray->exitCode(), 0);
    // The window's engine ends with the tray; any helper left behind would now be this test's.
    QTRY_COMPARE_WITH_TIMEOUT(
        ProcessTree::engineProcesses(QCoreApplication::applicationPid()).size(), 0, 5000);
}

void TestTray::withoutTrayHost_data()
{
    QTest::addColumn<bool>("notify");
    QTest::newRow("without --notify: one line, exit 1") << false;
    QTest::newRow("with --notify: a notifying watch") << true;
}

void TestTray::withoutTrayHost()
{
    QFETCH(bool, notify);
    answers = {{u"北京"_s, {186}}};
    startTray(notify ? QStringList{u"--notify"_s, u"4"_s, u"北京"_s} : QStringList{u"北京"_s});
    if (!notify) {
        QVERIFY(tray->waitForFinished(30000));
        QCOMPARE(tray->exitCode(), 1);
        QCOMPARE(tray->readAllStandardOutput(), QByteArray());
        const QString err = QString::fromUtf8(tray->readAllStandardError());
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY2(err.startsWith(u"lumora: 桌面上没有系统托盘"_s), qPrintable(err));
        return;
    }
    QByteArray out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += tray->readAllStandardOutput();
            return out.contains('\n');
        },
        30000));
    QCOMPARE(QString::fromUtf8(out).trimmed(), u"北京空气质量指数： 186 首要污染物：PM2.5"_s);
    QCOMPARE(tray->state(), QProcess::Running);
    const QString err = QString::fromUtf8(tray->readAllStandardError());
    QVERIFY2(err.startsWith(u"lumora: 桌面上没有系统托盘：改为在终端监视"_s), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestTray)
#include "tst_tray.moc"
