// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "WatchRounds.h"

#include <optional>

// `--watch` in the terminal: each round's lines (or, with `json`, records) printed in the order
// given, a city without a reading and a failed round said on stderr, until a termination signal
// ends it; returns 128 + the signal's number (Ctrl+C: 130, SIGTERM: 143). Runs in the
// application object that is there.
namespace WatchPrinter {

int run(const WatchRounds::Plan &plan, bool json, std::optional<int> notifyLevel = std::nullopt,
    WatchRounds::Notifier notifier = {});

// A line on stdout, or the program's line on stderr ("lumora: " and the message), flushed at
// once: a panel reads each as it comes.
void printOut(const QString &line);
void printProblem(const QString &message);

} // namespace WatchPrinter
