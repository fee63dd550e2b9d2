// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProcessTree.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// The real program as a user starts it: it comes up, and a termination signal (a logout,
// Ctrl+C) ends it normally, leaving no files behind.
class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
};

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
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
