// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupResult.h"

#include <QString>

#include <functional>

// A source a lookup asks when the search page gives no reading (or in its place): a service
// that answers with figures rather than a page. Its answer is a whole LookupResult: a reading,
// or a failure whose message says why in the status bar's words.
class SecondSource
{
public:
    virtual ~SecondSource() = default;

    // Asks for the city's current reading. `done` is called once, from the event loop (never from
    // within fetch()), unless abandon() or a newer fetch() comes first.
    virtual void fetch(const QString &city, std::function<void(const LookupResult &)> done) = 0;
    // Drops the fetch under way: its `done` is never called.
    virtual void abandon() = 0;
};
