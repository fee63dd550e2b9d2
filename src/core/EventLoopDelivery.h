// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// Runs `work` from the event loop of `context`'s thread, never from within the call, unless
// `generation` has moved on by then: the owner counts its requests (or runs) in `generation`,
// and a newer one, or abandoning the old, makes what was queued for it do nothing. Nothing runs
// once `context` is gone; `generation` must live as long as it (a member of it).
//
// Answers and reports are passed on this way because the one who hears them may start the next
// request, or end the whole run, from within the handler.
template <class Work> void deliverUnlessSuperseded(QObject *context, const quint64 &generation, Work &&work)
{
    QMetaObject::invokeMethod(
        context,
        [&generation, ticket = generation, work = std::forward<Work>(work)]() mutable {
            if (generation == ticket)
                work();
        },
        Qt::QueuedConnection);
}
