// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WindowFixture.h"

#include "GuiTestHelpers.h"

#include <QTest>

using namespace Qt::StringLiterals;

void WindowFixture::setUp()
{
    // Drops the addresses an earlier test recorded.
    opened.clear();
    form = std::make_unique<TForm1>(testEngine());
    form->setShellOpener([this](const QUrl &url, const OpenRefused &) { opened << url; });
    form->setSiteHost(u"maker.test"_s);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void WindowFixture::tearDown()
{
    // Destroys the window while `opened` still exists, since the window's opener writes to it
    // through `this`.
    form.reset();
}
