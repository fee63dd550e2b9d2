// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "GuiTestHelpers.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QString>

#include <memory>

class QTcpSocket;

// What every lookup test starts from: a shown window whose hidden browser searches a local
// server. The server answers a search term with its own answer from `answers`, else with its
// page from `pages`, else with a page without a reading. Connections a test keeps open go into
// `held` and are closed at the end; modal boxes are recorded and closed as they appear.
// Like WindowFixture, it is mixed into the test class: call setUp() from init() or
// initTestCase(), and tearDown() from the matching clean-up.
class LookupFixture
{
public:
    void setUp();
    void tearDown();

    // Types the city into the box and presses 查询.
    void lookup(const QString &city);
    // A page with the city's reading: "<city>空气质量指数：<text>" up to the data-source label.
    static QByteArray reading(const QString &city, const QString &text);
    // The same page with a frame that never finishes: it keeps loading, its reading on screen,
    // until it is stopped. The frame's connection goes into `held`.
    QByteArray stillLoading(const QByteArray &page);

    std::unique_ptr<PageServer> server;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QSignalSpy> completed; // the browser's status texts
    std::unique_ptr<ModalBoxWatcher> boxes;
    QHash<QString, QByteArray> pages; // search term -> page
    QHash<QString, PageServer::Handler> answers; // search term -> an answer of its own
    QList<QPointer<QTcpSocket>> held;
};
