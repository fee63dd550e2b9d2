// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"
#include "FontConfigPreload.h"
#include "PageServer.h"
#include "PluginLoader.h"
#include "PrivateBus.h"
#include "ProcessTree.h"
#include "Startup.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

// The real program as a user starts it: it comes up, and a termination signal (a logout,
// Ctrl+C) ends it normally, leaving no files behind. It looks a city up on a real X server with
// Mesa installed, and offscreen, with no GL driver in any of its processes, none of them below
// the program's CPU priority, and not a line on stderr.
class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void looksUpAsAUserStartsIt_data();
    void looksUpAsAUserStartsIt();
};

namespace {

const QString Reading = u"空气质量指数： 61 良"_s;

// Started as `tst_program --as-program HOST CITY`: main() as the program has it, with the search
// host pointed at HOST; the city is looked up as soon as the window is up, the line it gives is
// printed, and the program runs on until a termination signal.
int runAsProgram(int argc, char *argv[])
{
    FontConfigPreload fonts;
    Application app(argc, argv);
    setUpApplication(app);
    app.quitOnTerminationSignals();
    fonts.wait();
    TForm1 Form1(PluginLoader::lookingFirstIn(QStringLiteral(LUMORA_ENGINE_BUILD_DIR)));
    Form1.setSearchHost(QString::fromLocal8Bit(argv[2]));
    Form1.show();
    Form1.ComboBox_Url->setEditText(QString::fromLocal8Bit(argv[3]));
    QTimer::singleShot(0, Form1.Button3, &QPushButton::click);
    QObject::connect(Form1.Memo1, &QPlainTextEdit::textChanged, &app, [&] {
        if (!Form1.Memo1->toPlainText().isEmpty()) {
            std::printf("line %s\n", Form1.Memo1->toPlainText().toUtf8().constData());
            std::fflush(stdout);
        }
    });
    return app.exec();
}

} // namespace

void TestProgram::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgram::endsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QProcess lumora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TMPDIR"_s, tmp.path());
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // As from a terminal without a runtime folder: Qt would say so, in English, on stderr.
    env.remove(u"XDG_RUNTIME_DIR"_s);
    lumora.setProcessEnvironment(env);
    lumora.start(QString::fromLocal8Bit(LUMORA_EXECUTABLE), {});
    QVERIFY(lumora.waitForStarted());

    // The browser's temporary folder appears once the window is up.
    const auto browserFolders = [&] { return QDir(tmp.path()).entryList({u"lumora-*"_s}, QDir::Dirs); };
    QTRY_COMPARE_WITH_TIMEOUT(browserFolders().size(), 1, 20000);
    // The engine starts after the first paint; the signal comes once its helper processes run.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessTree::members(lumora.processId()).size() > 1, 20000);
    QCOMPARE(lumora.state(), QProcess::Running);

    ::kill(pid_t(lumora.processId()), signal);
    QVERIFY(lumora.waitForFinished(20000));
    QCOMPARE(lumora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumora.exitCode(), 0);
    QVERIFY(browserFolders().isEmpty());
    // Not a note of Qt's or of the engine's reaches the terminal.
    QCOMPARE(QString::fromLocal8Bit(lumora.readAllStandardError()), QString());
}

void TestProgram::looksUpAsAUserStartsIt_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("X11, Mesa installed") << u"xcb"_s;
    QTest::newRow("offscreen") << u"offscreen"_s;
}

void TestProgram::looksUpAsAUserStartsIt()
{
    QFETCH(QString, platform);
    // Mesa's driver is there to be loaded: a check that it is not is worth nothing without.
    QVERIFY2(QLibrary(u"GLX_mesa"_s, 0).load(), "Mesa's GLX driver is missing: scripts/install-deps test");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QFile::setPermissions(
        tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    PageServer server;
    server.serveSearch(
        [](const QString &) { return PageServer::html(u"<p>%1</p><p>数据来源：站</p>"_s.arg(Reading)); });

    // As a user's session starts it: no engine flags, a runtime folder of its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"QT_XCB_GL_INTEGRATION"_s, u"DISPLAY"_s,
             u"WAYLAND_DISPLAY"_s, u"XAUTHORITY"_s})
        env.remove(name);
    env.insert(u"TMPDIR"_s, tmp.path());
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, tmp.path());
    env.insert(u"QT_QPA_PLATFORM"_s, platform);
    // A session bus of its own: a program on a display without one launches a bus daemon that
    // outlives it.
    PrivateBus bus;
    QVERIFY(bus.start());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    QProcess xserver;
    if (platform == u"xcb") {
        // A private X server; it writes the display number it took to its standard output.
        xserver.start(u"Xvfb"_s,
            {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        QVERIFY2(xserver.waitForStarted(), "Xvfb is missing: scripts/install-deps test");
        QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine(), 10000);
        env.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(xserver.readLine().trimmed()));
    }

    QProcess lumora;
    lumora.setProcessEnvironment(env);
    const QString city = u"北京"_s;
    lumora.start(QCoreApplication::applicationFilePath(), {u"--as-program"_s, server.host(), city});
    QVERIFY(lumora.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(lumora.canReadLine() || lumora.state() != QProcess::Running, 30000);
    QCOMPARE(QString::fromUtf8(lumora.readLine()).trimmed(), u"line "_s + city + Reading);

    // The window and the engine are up and have read a page: each process of the program. The
    // page's renderer is not sent to the background either, although nobody sees the page.
    const QList<qint64> processes = ProcessTree::members(lumora.processId());
    QVERIFY2(processes.size() > 1, "the engine's helper processes are not running");
    const std::optional<int> programNice = ProcessTree::niceOf(lumora.processId());
    QVERIFY(programNice);
    for (qint64 pid : processes) {
        const QStringList drivers = ProcessTree::glDrivers(pid);
        QVERIFY2(drivers.isEmpty(), qPrintable(u"process %1 maps %2"_s.arg(pid).arg(drivers.join(u", "_s))));
        const std::optional<int> nice = ProcessTree::niceOf(pid);
        if (nice) // not gone meanwhile
            QVERIFY2(*nice == *programNice,
                qPrintable(u"process %1 runs at nice %2, the program at %3"_s.arg(pid).arg(*nice).arg(
                    *programNice)));
    }

    ::kill(pid_t(lumora.processId()), SIGTERM);
    QVERIFY(lumora.waitForFinished(20000));
    QCOMPARE(lumora.exitCode(), 0);
    // Not a warning of Qt or of the engine.
    QCOMPARE(QString::fromLocal8Bit(lumora.readAllStandardError()), QString());
    xserver.terminate();
    xserver.waitForFinished(5000);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--as-program") == 0)
        return runAsProgram(argc, argv);
    QCoreApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
