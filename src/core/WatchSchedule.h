// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <optional>

// When a watch looks its cities up again. By default every hour at minute 40, China time: the
// national stations publish about half an hour after the hour, and Open-Meteo is hourly. A
// pace of its own (`--every`) counts from the round before.
//
// The watch wakes at the times wake() asks for and says what its two clocks read: the wall clock
// (the time of day) and a monotonic one (time the program ran, which stands still while the
// machine sleeps and ignores the time being set). When the two disagree the wall clock has
// jumped (a suspend and resume, the time changed): a round is due at once, and the rounds go on
// from there, so that a lost hour is not waited for.
class WatchSchedule
{
public:
    using Milliseconds = std::chrono::milliseconds;

    // What `--every` may ask for, in minutes.
    static constexpr int MinMinutes = 10;
    static constexpr int MaxMinutes = 1440;
    // The minute of each hour the rounds fall on by default.
    static constexpr int RoundMinute = 40;
    // The longest the watch sleeps without looking at its clocks: a jump is seen within it.
    static constexpr Milliseconds LongestSleep = std::chrono::minutes(1);
    // How far the clocks may drift apart before it counts as a jump.
    static constexpr Milliseconds JumpTolerance = std::chrono::seconds(30);

    // Every hour at minute 40, China time.
    static WatchSchedule hourly() { return WatchSchedule(std::nullopt); }
    // A round every `pace` after the one before.
    static WatchSchedule every(Milliseconds pace) { return WatchSchedule(pace); }

    // China's time (UTC+8 all year).
    static QTimeZone chinaTime();

    // A round starts now: the time of the next one.
    QDateTime roundStarted(const QDateTime &wall, Milliseconds monotonic);

    struct Wake
    {
        bool roundDue = false;
        // Why: the wall clock jumped (else the round's time came).
        bool clockJumped = false;
    };
    // Woken now: whether a round is due. The first look always finds one due.
    Wake wake(const QDateTime &wall, Milliseconds monotonic);
    // How long to sleep from now before looking again: until the next round, at most
    // LongestSleep.
    Milliseconds untilNextLook(const QDateTime &wall) const;

    // The next round's time; invalid before the first round.
    QDateTime next() const { return m_next; }

private:
    explicit WatchSchedule(std::optional<Milliseconds> pace)
        : m_pace(pace)
    { }
    QDateTime nextAfter(const QDateTime &time) const;
    // Whether the clocks moved apart since the last look, and remembers this one.
    bool jumped(const QDateTime &wall, Milliseconds monotonic);

    std::optional<Milliseconds> m_pace; // none: hourly at RoundMinute
    QDateTime m_next;
    QDateTime m_lastWall;
    Milliseconds m_lastMonotonic{0};
};
