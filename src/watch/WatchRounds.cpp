// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchRounds.h"

#include "AirQualityLevel.h"
#include "OpenMeteoCredit.h"
#include "WatchSentences.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <csignal>
#include <sys/prctl.h>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// A pace below --every's least, for the program's own tests only: a watch whose rounds come
// seconds apart. Not an option, so that no user's watch asks the sources that often.
constexpr const char *TestPaceVariable = "LUMORA_WATCH_TEST_PACE_MS";

// How long a round's lookups get to end after the watch is told to stop.
constexpr milliseconds StopGrace{10'000};

WatchSchedule scheduleFor(const WatchRounds::Plan &plan)
{
    bool ok = false;
    const int testPace = qEnvironmentVariableIntValue(TestPaceVariable, &ok);
    if (ok && testPace > 0)
        return WatchSchedule::every(milliseconds(testPace));
    if (plan.everyMinutes)
        return WatchSchedule::every(minutes(*plan.everyMinutes));
    return WatchSchedule::hourly();
}

} // namespace

WatchRounds::WatchRounds(
    Plan plan, Events events, std::optional<int> notifyLevel, Notifier notifier, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(plan))
    , m_events(std::move(events))
    , m_schedule(scheduleFor(m_plan))
    , m_notifier(std::move(notifier))
{
    m_monotonic.start();
    m_lookTimer.setSingleShot(true);
    m_lookTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_lookTimer, &QTimer::timeout, this, &WatchRounds::look);
    if (notifyLevel && m_notifier)
        m_policy.emplace(*notifyLevel);
}

WatchRounds::~WatchRounds()
{
    if (m_round) {
        m_round->disconnect(this);
        m_round->kill();
        m_round->waitForFinished();
    }
}

QString WatchRounds::hourText(const QDateTime &time)
{
    return time.toTimeZone(WatchSchedule::chinaTime()).toString(u"HH:mm"_s);
}

void WatchRounds::start()
{
    QTimer::singleShot(0, this, &WatchRounds::look);
}

void WatchRounds::roundNow()
{
    if (m_stopping)
        return;
    if (m_round) {
        m_roundAsked = true;
        return;
    }
    startRound();
    m_lookTimer.start(m_schedule.untilNextLook(QDateTime::currentDateTimeUtc()));
}

void WatchRounds::look()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WatchSchedule::Wake wake = m_schedule.wake(now, milliseconds(m_monotonic.elapsed()));
    // A round that comes while one is under way waits for it: its end looks again.
    if (m_round || m_stopping)
        return;
    if (wake.roundDue)
        startRound();
    m_lookTimer.start(m_schedule.untilNextLook(now));
}

QStringList WatchRounds::lookupArguments() const
{
    return m_plan.lookupOptions + QStringList{u"--"_s} + m_plan.cities;
}

void WatchRounds::startRound()
{
    ++m_roundNumber;
    m_records = 0;
    m_partialLine.clear();
    m_roundTime = QDateTime::currentDateTimeUtc();
    m_schedule.roundStarted(m_roundTime, milliseconds(m_monotonic.elapsed()));
    m_round = std::make_unique<QProcess>();
    // The round's own lines of trouble (an engine that cannot be loaded) go straight to the user.
    m_round->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A watch that is killed outright takes its round with it.
    m_round->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_round.get(), &QProcess::readyReadStandardOutput, this, &WatchRounds::readRecords);
    connect(m_round.get(), &QProcess::finished, this, &WatchRounds::roundEnded);
    m_round->start(m_plan.program, lookupArguments());
}

void WatchRounds::readRecords()
{
    m_partialLine += m_round->readAllStandardOutput();
    qsizetype end;
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = m_partialLine.left(end);
        m_partialLine.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            takeRecord(document.object());
    }
}

void WatchRounds::takeRecord(QJsonObject record)
{
    ++m_records;
    record.insert(u"round"_s, m_roundNumber);
    record.insert(u"next"_s, m_schedule.next().toTimeZone(WatchSchedule::chinaTime()).toString(Qt::ISODate));
    m_events.record(record);
    notifyOf(record);
}

void WatchRounds::notifyOf(const QJsonObject &record)
{
    if (!m_policy || !record.value(u"aqi"_s).isDouble())
        return;
    const qint64 index = record.value(u"aqi"_s).toInteger();
    const AirQualityLevel::Level &level = AirQualityLevel::forIndex(index);
    const QString city = record.value(u"city"_s).toString();
    const NotifyPolicy::Change change = m_policy->reading(city, level.grade);
    if (change == NotifyPolicy::Change::None)
        return;
    // The advice, then where the reading came from and for which hour.
    const QDateTime observed = QDateTime::fromString(record.value(u"observed"_s).toString(), Qt::ISODate);
    const QString source = record.value(u"source"_s).toString() == u"open-meteo"_s
        ? WatchSentences::fromModel(
              OpenMeteoCredit::estimate(), hourText(observed.isValid() ? observed : m_roundTime))
        : WatchSentences::fromSearchPage(m_plan.searchHost, hourText(m_roundTime));
    m_notifier(city,
        {NotifyPolicy::summary(change, city, index, level),
            WatchSentences::notificationBody(level.advice, source), NotifyPolicy::urgency(level)});
}

void WatchRounds::roundEnded(int exitCode, QProcess::ExitStatus status)
{
    readRecords();
    // Deleted from the event loop: this is its own signal.
    m_round.release()->deleteLater();
    if (m_stopping) {
        m_events.stopped();
        return;
    }
    if (status != QProcess::NormalExit || m_records < m_plan.cities.size()) {
        const QString why = status != QProcess::NormalExit ? WatchSentences::lookupCrashed()
                                                           : WatchSentences::lookupExited(exitCode);
        m_events.roundFailed(WatchSentences::roundFailed(m_roundNumber, why, hourText(m_schedule.next())));
    }
    if (std::exchange(m_roundAsked, false)) {
        roundNow();
        return;
    }
    look();
}

void WatchRounds::stop()
{
    m_stopping = true;
    m_lookTimer.stop();
    if (!m_round) {
        QTimer::singleShot(0, this, [this] { m_events.stopped(); });
        return;
    }
    ::kill(pid_t(m_round->processId()), SIGTERM);
    QTimer::singleShot(StopGrace, this, [this] {
        if (m_round)
            m_round->kill();
    });
}
