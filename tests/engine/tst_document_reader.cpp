// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The browser's reader on a real page of the engine: that the page's world has it on every web
// page, so that reads need no script world of their own, and what it answers.
#include "DocumentReader.h"
#include "EngineStartup.h"
#include "GuiTestHelpers.h"
#include "PageServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <memory>

using namespace Qt::StringLiterals;

class TestDocumentReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void documentWithoutReader();

private:
    QVariant run(const QString &script, QWebEngineScript::ScriptWorldId world = QWebEngineScript::MainWorld);
    void load(const QString &path);

    PageServer server;
    DocumentReader reader;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEnginePage> page;
};

void TestDocumentReader::initTestCase()
{
    EngineStartup::beforePluginLoads();
    profile = std::make_unique<QWebEngineProfile>();
    profile->scripts()->insert(reader.script());
    page = std::make_unique<QWebEnginePage>(profile.get());
    server.serve(u"/plain"_s,
        "<!DOCTYPE html><title>题目</title><meta http-equiv=Refresh content=\"2.5; url=/next\">"
        "<body><p>空气质量指数： 85 良</p>");
    server.serve(u"/text"_s, "空气质量指数： 40 优", "text/plain; charset=utf-8");
}

void TestDocumentReader::cleanupTestCase()
{
    page.reset();
    profile.reset();
}

QVariant TestDocumentReader::run(const QString &script, QWebEngineScript::ScriptWorldId world)
{
    QVariant answer;
    bool answered = false;
    page->runJavaScript(script, world, [&](const QVariant &result) {
        answer = result;
        answered = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answered, 20000); }();
    return answer;
}

void TestDocumentReader::load(const QString &path)
{
    QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
    page->load(QUrl(u"http://"_s + server.host() + path));
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
}

void TestDocumentReader::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("markFirst");
    QTest::addColumn<QVariantList>("first");

    const QVariantList seen{u"seen"_s};
    QTest::newRow("page") << u"/plain"_s << false
                          << QVariantList{u"read"_s, u"空气质量指数： 85 良"_s, u"题目"_s, 2500};
    QTest::newRow("plain text") << u"/text"_s << false
                                << QVariantList{u"read"_s, u"空气质量指数： 40 优"_s, QString(), -1};
    QTest::newRow("marked before the read") << u"/plain"_s << true << seen;
}

void TestDocumentReader::answers()
{
    QFETCH(QString, path);
    QFETCH(bool, markFirst);
    QFETCH(QVariantList, first);

    load(path);
    if (markFirst)
        QCOMPARE(run(reader.mark()), QVariant(0));
    QCOMPARE(run(reader.read(true, false)).toList(), first);
    // Read once, the document is marked.
    QCOMPARE(run(reader.read(true, false)).toList(), QVariantList{u"seen"_s});
}

void TestDocumentReader::documentWithoutReader()
{
    // The empty document a new page starts with is made before any script of the profile runs.
    page = std::make_unique<QWebEnginePage>(profile.get());
    QVERIFY(DocumentReader::absent(run(reader.read(false, true))));
    QVERIFY(DocumentReader::absent(run(reader.mark())));
    // There the reader is set up in the program's own world, and reads and marks it.
    QCOMPARE(run(reader.inOwnWorld(reader.read(false, true)), QWebEngineScript::ApplicationWorld)
                 .toList()
                 .value(0),
        QVariant(u"read"_s));
    QCOMPARE(run(reader.inOwnWorld(reader.read(false, true)), QWebEngineScript::ApplicationWorld).toList(),
        QVariantList{u"seen"_s});
}

LUMORA_GUI_TEST_MAIN(TestDocumentReader)
#include "tst_document_reader.moc"
