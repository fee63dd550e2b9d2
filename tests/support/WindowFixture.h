// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "Unit1.h"

#include <QList>
#include <QUrl>

#include <memory>

// What every window test starts from: a new window with the engine of the build tree, shown and
// exposed, with the maker's site at maker.test, and every address it would open in the user's
// own browser recorded in `opened` instead.
//
// Like every fixture of the window and lookup tests (LookupFixture too): a plain class that owns
// what it makes, mixed into the test class; the test's init() calls setUp() and its cleanup()
// tearDown().
class WindowFixture
{
public:
    void setUp();
    void tearDown();

    std::unique_ptr<TForm1> form;
    QList<QUrl> opened;
};
