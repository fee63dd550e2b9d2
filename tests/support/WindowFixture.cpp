// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WindowFixture.h"

#include "ShellOpen.h"
#include "Unit1.h"

#include <QTest>

using namespace Qt::StringLiterals;

void WindowFixture::init()
{
    opened.clear();
    setShellOpenHandler([this](const QUrl &url) {
        opened << url;
        return true;
    });
    form = new TForm1;
    form->setSiteHost(u"maker.test"_s);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void WindowFixture::cleanup()
{
    delete form;
    form = nullptr;
    setShellOpenHandler({});
}
