// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BenchClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>

// Watches a window for its first paint, then prints the monotonic time once that paint is done,
// with the number of processes the program has started by then, and ends the event loop.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<qint64()> children = [] { return qint64(0); })
        : m_children(std::move(children))
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued behind the paint (and before the window's own reaction to it, such as
            // starting the engine): runs once the window has been painted and flushed.
            QTimer::singleShot(0, [this] {
                const qint64 now = monotonicNs();
                std::printf("paint %lld children %lld\n", now, m_children());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<qint64()> m_children;
    bool m_seen = false;
};
