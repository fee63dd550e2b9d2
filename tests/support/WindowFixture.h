// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class TForm1;

// What every window test starts from: a new window, shown and exposed, with the maker's site at
// maker.test, and every address it would open in the user's own browser recorded in `opened`
// instead. A test class derives from it; QtTest calls init() and cleanup() around each test.
class WindowFixture : public QObject
{
    Q_OBJECT

protected:
    TForm1 *form = nullptr;
    QList<QUrl> opened;

private Q_SLOTS:
    void init();
    void cleanup();
};
