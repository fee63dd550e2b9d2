// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NotifyPolicy.h"
#include "WatchSchedule.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// One look of a watch at its two clocks, and what the schedule says.
struct Look
{
    QString wall; // "yyyy-MM-dd HH:mm:ss.zzz", China time unless it ends in "Z" (UTC)
    // Each row starts this clock at 0. Only its advance between looks matters, set against the
    // advance of the wall clock.
    qint64 monotonicMs;
    bool roundDue;
    bool clockJumped;
    QString next; // China time after the round, when one is due
    qint64 sleepMs; // how long until the next look
};

// The parsed value is in the machine's zone, so its date and time are put into a new QDateTime
// with the zone meant. Without that step the rows would depend on where the test runs. The format
// has no place for the "Z", which is cut off first.
QDateTime at(const QString &text)
{
    const bool utc = text.endsWith(u'Z');
    const QDateTime time = QDateTime::fromString(utc ? text.chopped(1) : text, u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    return QDateTime(time.date(), time.time(), utc ? QTimeZone::utc() : WatchSchedule::chinaTime());
}

QString china(const QDateTime &time)
{
    return time.toTimeZone(WatchSchedule::chinaTime()).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

} // namespace

// The macro has to stand outside the namespace and after the definition of Look.
Q_DECLARE_METATYPE(QList<Look>)
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<NotifyPolicy::Change>)

// When a watch looks its cities up, on a simulated clock: each row is a watch's looks at its
// wall clock and its monotonic clock, as the watch does them (a look; a round when one is due;
// sleep until the next look).
class TestWatchSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looks_data();
    void looks();
    void notifications_data();
    void notifications();
    void notificationTexts();
};

void TestWatchSchedule::looks_data()
{
    QTest::addColumn<std::optional<int>>("paceMinutes");
    QTest::addColumn<QList<Look>>("looks");
    // Left empty on purpose: looks() takes an empty pace to mean the hourly schedule.
    const std::optional<int> hourly;
    // Also the longest sleep in these rows, even when the next round is a day off. A clock jump
    // can only be noticed at a look, so sleeping through to the round would hide it until then.
    // Only the look at 10:39:30 sleeps less, the 30 seconds left.
    constexpr qint64 Minute = 60000;

    QTest::newRow("hourly: the first round at once, then minute 40")
        << hourly
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:40:00.000"_s, Minute},
               {u"2026-12-19 10:06:00.000"_s, Minute, false, false, {}, Minute},
               {u"2026-12-19 10:39:30.000"_s, 34 * Minute + 30000, false, false, {}, 30000},
               // A timer a moment early: that round, and the next an hour on, not again at 10:40.
               {u"2026-12-19 10:39:59.600"_s, 35 * Minute - 400, true, false, u"2026-12-19 11:40:00.000"_s,
                   Minute}};
    QTest::newRow("hourly: a start on minute 40 waits an hour")
        << hourly
        << QList<Look>{{u"2026-12-19 10:40:00.000"_s, 0, true, false, u"2026-12-19 11:40:00.000"_s, Minute}};
    QTest::newRow("hourly: a round late in its hour")
        << hourly
        << QList<Look>{{u"2026-12-19 10:41:00.000"_s, 0, true, false, u"2026-12-19 11:40:00.000"_s, Minute},
               {u"2026-12-19 11:40:02.000"_s, 59 * Minute + 2000, true, false, u"2026-12-19 12:40:00.000"_s,
                   Minute}};
    QTest::newRow("hourly: past midnight")
        << hourly
        << QList<Look>{{u"2026-12-31 23:50:00.000"_s, 0, true, false, u"2027-01-01 00:40:00.000"_s, Minute}};
    QTest::newRow("hourly: China's hour, whatever zone the clock is read in")
        << hourly
        << QList<Look>{{u"2026-12-19 02:05:00.000Z"_s, 0, true, false, u"2026-12-19 10:40:00.000"_s, Minute}};
    // A pace counts from the start of the last round and ignores minute 40: 10:05 leads to 10:15,
    // then 10:25.
    QTest::newRow("every 10 minutes, from the round before")
        << std::optional<int>(10)
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:15:00.000"_s, Minute},
               {u"2026-12-19 10:14:00.000"_s, 9 * Minute, false, false, {}, Minute},
               {u"2026-12-19 10:15:00.000"_s, 10 * Minute, true, false, u"2026-12-19 10:25:00.000"_s,
                   Minute}};
    QTest::newRow("every 1440 minutes")
        << std::optional<int>(1440)
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-20 10:05:00.000"_s, Minute}};
    // The machine slept three hours: the monotonic clock stood still while the wall clock ran.
    QTest::newRow("resume after a suspend: a round at once")
        << hourly
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:40:00.000"_s, Minute},
               {u"2026-12-19 13:06:00.000"_s, Minute, true, true, u"2026-12-19 13:40:00.000"_s, Minute}};
    // The wall clock moved 15 minutes and the monotonic clock one. The round comes at 10:20,
    // before the planned 10:35, and the next is 30 minutes after it, at 10:50.
    QTest::newRow("resume with a pace: counted from the round then")
        << std::optional<int>(30)
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:35:00.000"_s, Minute},
               {u"2026-12-19 10:20:00.000"_s, Minute, true, true, u"2026-12-19 10:50:00.000"_s, Minute}};
    // Set back two hours: minute 40 of the new hour, not 10:40 two hours away.
    QTest::newRow("time set back: a round at once")
        << hourly
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:40:00.000"_s, Minute},
               {u"2026-12-19 08:06:00.000"_s, Minute, true, true, u"2026-12-19 08:40:00.000"_s, Minute}};
    // From the first look to the second the wall clock gains 10 seconds, 70 against 60; to the
    // third it loses 15, 50 against 65. Neither may bring a round forward or count as a jump.
    QTest::newRow("clocks drifting a few seconds: no jump")
        << hourly
        << QList<Look>{{u"2026-12-19 10:05:00.000"_s, 0, true, false, u"2026-12-19 10:40:00.000"_s, Minute},
               {u"2026-12-19 10:06:10.000"_s, Minute, false, false, {}, Minute},
               {u"2026-12-19 10:07:00.000"_s, 2 * Minute + 5000, false, false, {}, Minute}};
}

void TestWatchSchedule::looks()
{
    QFETCH(std::optional<int>, paceMinutes);
    QFETCH(QList<Look>, looks);
    // One schedule serves the whole row, because each look is judged by the rounds and clock
    // readings before it.
    WatchSchedule schedule =
        paceMinutes ? WatchSchedule::every(minutes(*paceMinutes)) : WatchSchedule::hourly();
    for (const Look &look : looks) {
        const QDateTime wall = at(look.wall);
        const milliseconds monotonic(look.monotonicMs);
        const WatchSchedule::Wake wake = schedule.wake(wall, monotonic);
        QCOMPARE(wake.roundDue, look.roundDue);
        QCOMPARE(wake.clockJumped, look.clockJumped);
        // Only a round that is due gets started, which moves the schedule on to its next time. For
        // the other looks the row's empty next is not compared.
        if (wake.roundDue)
            QCOMPARE(china(schedule.roundStarted(wall, monotonic)), look.next);
        // Has to come after roundStarted: the sleep is measured to the next round, and at
        // 10:39:59.600 that must be 11:40, not the 10:40 just served.
        QCOMPARE(schedule.untilNextLook(wall).count(), look.sleepMs);
    }
}

void TestWatchSchedule::notifications_data()
{
    using Change = NotifyPolicy::Change;
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QList<int>>("grades");
    // One entry per grade, in the same order; notifications() indexes both lists together, so they
    // must be equally long.
    QTest::addColumn<QList<Change>>("changes");
    // A grade equal to the threshold counts as above it, and a first reading there is already a
    // rise.
    QTest::newRow("rise at the first reading") << 4 << QList<int>{4} << QList<Change>{Change::Rise};
    QTest::newRow("below at first: nothing")
        << 4 << QList<int>{3, 2} << QList<Change>{Change::None, Change::None};
    // Only crossings are reported: 5 rises, 6 and 4 stay above in silence, 3 falls, 1 stays below,
    // and the last 4 rises again.
    QTest::newRow("rise, no repeat while above, fall, rise again")
        << 4 << QList<int>{2, 5, 6, 4, 3, 1, 4}
        << QList<Change>{Change::None, Change::Rise, Change::None, Change::None, Change::Fall, Change::None,
               Change::Rise};
    // No grade is lower than 1, so after the first rise there can be no fall.
    QTest::newRow("threshold 1: every reading is above")
        << 1 << QList<int>{1, 6} << QList<Change>{Change::Rise, Change::None};
    QTest::newRow("threshold 6") << 6 << QList<int>{5, 6, 5}
                                 << QList<Change>{Change::None, Change::Rise, Change::Fall};
}

void TestWatchSchedule::notifications()
{
    QFETCH(int, threshold);
    QFETCH(QList<int>, grades);
    QFETCH(QList<NotifyPolicy::Change>, changes);
    NotifyPolicy policy(threshold);
    // Another city's readings between them change nothing for this one.
    policy.reading(u"上海"_s, 6);
    for (qsizetype i = 0; i < grades.size(); ++i) {
        QCOMPARE(policy.reading(u"北京"_s, grades[i]), changes[i]);
        // The other city swings between 6 and 1 after each reading. If the policy kept one state
        // for all cities, the 6 read before the loop would already swallow the rise expected from
        // a first grade of 4.
        policy.reading(u"上海"_s, i % 2 ? 1 : 6);
    }
}

void TestWatchSchedule::notificationTexts()
{
    const auto &moderate = AirQualityLevel::forIndex(186);
    QCOMPARE(NotifyPolicy::summary(NotifyPolicy::Change::Rise, u"北京"_s, 186, moderate),
        u"北京空气：186，4级 中度污染"_s);
    // A fall has its own wording, saying that the air has improved, and names the level reached,
    // not the one left.
    QCOMPARE(NotifyPolicy::summary(NotifyPolicy::Change::Fall, u"北京"_s, 95, AirQualityLevel::forIndex(95)),
        u"北京空气好转：95，2级 良"_s);
    QCOMPARE(NotifyPolicy::urgency(moderate), 1);
    // 201 and 301 are the lowest indexes of levels 5 and 6, so these check that the higher urgency
    // begins right at level 5 and does not grow further.
    QCOMPARE(NotifyPolicy::urgency(AirQualityLevel::forIndex(201)), 2);
    QCOMPARE(NotifyPolicy::urgency(AirQualityLevel::forIndex(301)), 2);
}

// Times come from the rows and nothing here waits, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestWatchSchedule)
#include "tst_watch_schedule.moc"
