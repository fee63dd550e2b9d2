// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchSchedule.h"

#include <algorithm>

using namespace std::chrono;

QTimeZone WatchSchedule::chinaTime()
{
    // A fixed offset: China has kept one since 1991, and no time-zone database is needed.
    return QTimeZone(8 * 3600);
}

QDateTime WatchSchedule::nextAfter(const QDateTime &time) const
{
    if (m_pace)
        return time.addMSecs(m_pace->count());
    const QDateTime local = time.toTimeZone(chinaTime());
    QDateTime candidate(local.date(), QTime(local.time().hour(), RoundMinute), chinaTime());
    if (candidate <= local)
        candidate = candidate.addSecs(3600);
    return candidate;
}

QDateTime WatchSchedule::roundStarted(const QDateTime &wall, Milliseconds monotonic)
{
    // A round woken a moment before its time (the timers and the clock differ by a little)
    // is that round: the next is counted from its time, not from now.
    const bool onTime = m_next.isValid() && wall < m_next && wall.msecsTo(m_next) < 1000;
    m_next = nextAfter(onTime ? m_next : wall);
    m_lastWall = wall;
    m_lastMonotonic = monotonic;
    return m_next;
}

bool WatchSchedule::jumped(const QDateTime &wall, Milliseconds monotonic)
{
    const Milliseconds byWall(m_lastWall.msecsTo(wall));
    const Milliseconds byMonotonic = monotonic - m_lastMonotonic;
    m_lastWall = wall;
    m_lastMonotonic = monotonic;
    return abs(byWall - byMonotonic) > JumpTolerance;
}

WatchSchedule::Milliseconds WatchSchedule::untilNextLook(const QDateTime &wall) const
{
    if (!m_next.isValid())
        return Milliseconds(0);
    return std::clamp(Milliseconds(wall.msecsTo(m_next)), Milliseconds(0), LongestSleep);
}

WatchSchedule::Wake WatchSchedule::wake(const QDateTime &wall, Milliseconds monotonic)
{
    Wake wake;
    if (!m_next.isValid()) {
        wake.roundDue = true;
        return wake;
    }
    wake.clockJumped = jumped(wall, monotonic);
    // Timers may fire a little early; a round within a second of its time is due.
    wake.roundDue = wake.clockJumped || wall.msecsTo(m_next) < 1000;
    return wake;
}
