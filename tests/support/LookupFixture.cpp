// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupFixture.h"

#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

// Builds and takes down the local server, the window and the watchers around one lookup, and makes
// the pages the server gives out. lookup() drives the window as a user would, and the window's
// search comes back to the /s handler. setUp() must run first, since lookup() uses the form.
void LookupFixture::setUp()
{
    server = std::make_unique<PageServer>();
    pages.clear();
    answers.clear();
    server->handle(u"/s"_s, [this](const PageServer::Request &request, QTcpSocket *socket) {
        // Looked up when the request arrives, so a test may fill `answers` and `pages` after
        // setUp().
        const QString wd = request.value(u"wd"_s);
        if (const auto answer = answers.constFind(wd); answer != answers.constEnd())
            (*answer)(request, socket);
        else
            PageServer::reply(
                socket, 200, "text/html; charset=utf-8", pages.value(wd, PageServer::html(u"无结果"_s)));
    });
    server->handle(u"/frame"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        // Promises 100000 bytes but sends only the three of "<p>", so the frame goes on loading
        // while the socket stays open.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<p>");
        held << socket;
    });
    form = std::make_unique<TForm1>(testEngine());
    form->setSearchHost(server->host());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    completed = std::make_unique<QSignalSpy>(form->WebBrowser1, &WebBrowser::StatusTextChange);
    boxes = std::make_unique<ModalBoxWatcher>();
}

void LookupFixture::tearDown()
{
    boxes.reset();
    completed.reset();
    form.reset();
    for (const auto &socket : std::as_const(held))
        if (socket)
            socket->abort();
    held.clear();
    server.reset();
}

void LookupFixture::lookup(const QString &city)
{
    form->ComboBox_Url->setEditText(city);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
}

QByteArray LookupFixture::reading(const QString &city, const QString &text)
{
    return PageServer::html(
        u"<h3>%1空气质量指数_PM2.5监测网</h3><p>空气质量指数：%2</p><p>数据来源：监测站</p>"_s.arg(
            city, text));
}

QByteArray LookupFixture::stillLoading(const QByteArray &page)
{
    // Works on a copy; a page without "</body>" comes back unchanged.
    return QByteArray(page).replace("</body>", "<iframe src=\"/frame\"></iframe></body>");
}
