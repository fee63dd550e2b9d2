// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "NavigationMachine.h"

#include <QMap>

#include <variant>

// Simulated time for a NavigationMachine's timers, for the table test and the fuzzer: timers are
// armed and cancelled as the machine's actions say, and fire in their order as time passes.
class MachineClock
{
public:
    int now = 0;

    // Notes what an action does to the timers (other actions change nothing here).
    void take(const NavigationMachine::Action &action)
    {
        if (const auto *arm = std::get_if<NavigationMachine::Arm>(&action))
            m_due[arm->timer] = now + int(arm->after.count());
        else if (const auto *cancel = std::get_if<NavigationMachine::Cancel>(&action))
            m_due.remove(cancel->timer);
    }

    // Lets `ms` pass: each timer due by then is taken off, the clock set to its time, and
    // `fire(timer)` called, in the order they are due (a fired timer may arm others).
    template <class Fire> void advance(int ms, Fire fire)
    {
        const int until = now + ms;
        while (true) {
            auto first = m_due.end();
            for (auto it = m_due.begin(); it != m_due.end(); ++it)
                if (it.value() <= until && (first == m_due.end() || it.value() < first.value()))
                    first = it;
            if (first == m_due.end())
                break;
            now = first.value();
            const NavigationMachine::Timer timer = first.key();
            m_due.erase(first);
            fire(timer);
        }
        now = until;
    }

private:
    QMap<NavigationMachine::Timer, int> m_due;
};
