// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// Carries a signal from the handler into the event loop: the handler writes its number as one byte
// to end 0 of a socket pair, and a notifier on end 1 reads it and calls the callback.
static int signalPipe[2] = {-1, -1};

static void onTerminationSignal(int signal)
{
    // Only async-signal-safe work here: the event loop picks the byte up.
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
#endif

void handleTerminationSignals(QObject *context, std::function<void(int signal)> handler)
{
#ifdef Q_OS_UNIX
    // A descriptor of 0 or more means an earlier call made the pair, so a later handler is
    // ignored; if socketpair fails, the signals keep their current action.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1)
            handler(int(byte));
    });
    // Installed last, so the pair and its reader exist before a signal can be caught.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
#else
    Q_UNUSED(context);
    Q_UNUSED(handler);
#endif
}
