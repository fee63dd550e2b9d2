// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchRun.h"

#include "AirQualityLevel.h"
#include "Application.h"
#include "DesktopNotifications.h"
#include "NotifyPolicy.h"
#include "PrintableText.h"
#include "WatchSchedule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace WatchRun {

namespace {

// A pace below --every's least, for the program's own tests only: a watch whose rounds come
// seconds apart. Not an option, so that no user's watch asks the sources that often.
constexpr const char *TestPaceVariable = "LUMORA_WATCH_TEST_PACE_MS";

// How long a round's lookups get to end after the watch is told to stop.
constexpr milliseconds StopGrace{10'000};

WatchSchedule scheduleFor(const CommandLine::Request &request)
{
    bool ok = false;
    const int testPace = qEnvironmentVariableIntValue(TestPaceVariable, &ok);
    if (ok && testPace > 0)
        return WatchSchedule::every(milliseconds(testPace));
    if (request.everyMinutes)
        return WatchSchedule::every(minutes(*request.everyMinutes));
    return WatchSchedule::hourly();
}

QString hourText(const QDateTime &time)
{
    return time.toTimeZone(WatchSchedule::chinaTime()).toString(u"HH:mm"_s);
}

class Watch : public QObject
{
public:
    explicit Watch(const CommandLine::Request &request)
        : m_request(request)
        , m_settings(request.settings())
        , m_schedule(scheduleFor(request))
    {
        m_monotonic.start();
        m_lookTimer.setSingleShot(true);
        m_lookTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_lookTimer, &QTimer::timeout, this, &Watch::look);
        if (request.notifyLevel) {
            m_policy.emplace(*request.notifyLevel);
            m_notifications = std::make_unique<DesktopNotifications>(
                [](const QString &why) {
                    CommandLine::printProblem(
                        u"不能发桌面通知（%1）：会话总线上没有通知服务 "
                        u"org.freedesktop.Notifications；继续监视，不再通知"_s.arg(why));
                },
                this);
        }
        handleTerminationSignals(this, [this](int signal) { stop(signal); });
    }

    void start() { QTimer::singleShot(0, this, &Watch::look); }

private:
    void look();
    void startRound();
    void readRecords();
    void takeRecord(QJsonObject record);
    void notifyOf(const QJsonObject &record);
    void roundEnded(int exitCode, QProcess::ExitStatus status);
    void stop(int signal);
    QStringList lookupArguments() const;

    const CommandLine::Request m_request;
    const LookupSettings m_settings;
    WatchSchedule m_schedule;
    QElapsedTimer m_monotonic;
    QTimer m_lookTimer;
    // The round under way: its lookups' process, and what it printed so far.
    std::unique_ptr<QProcess> m_round;
    QByteArray m_partialLine;
    qsizetype m_records = 0;
    int m_roundNumber = 0;
    QDateTime m_roundTime;
    std::optional<NotifyPolicy> m_policy;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::optional<int> m_stopSignal;
};

void Watch::look()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WatchSchedule::Wake wake = m_schedule.wake(now, milliseconds(m_monotonic.elapsed()));
    // A round that comes while one is under way waits for it: its end looks again.
    if (m_round)
        return;
    if (wake.roundDue)
        startRound();
    m_lookTimer.start(m_schedule.untilNextLook(now));
}

QStringList Watch::lookupArguments() const
{
    QStringList arguments{u"--json"_s, u"--source"_s, LookupSettings::wordFor(m_settings.sources)};
    if (m_request.searchHost)
        arguments << u"--search-host"_s << *m_request.searchHost;
    if (m_request.geocoding)
        arguments << u"--open-meteo-geocoding"_s << m_request.geocoding->toString();
    if (m_request.airQuality)
        arguments << u"--open-meteo-air-quality"_s << m_request.airQuality->toString();
    return arguments << u"--"_s << m_request.cities;
}

void Watch::startRound()
{
    ++m_roundNumber;
    m_records = 0;
    m_partialLine.clear();
    m_roundTime = QDateTime::currentDateTimeUtc();
    m_schedule.roundStarted(m_roundTime, milliseconds(m_monotonic.elapsed()));
    m_round = std::make_unique<QProcess>();
    // The round's own lines of trouble (an engine that cannot be loaded) go straight to the user.
    m_round->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_round->setInputChannelMode(QProcess::ForwardedInputChannel);
    // A watch that is killed outright takes its round with it.
    m_round->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_round.get(), &QProcess::readyReadStandardOutput, this, &Watch::readRecords);
    connect(m_round.get(), &QProcess::finished, this, &Watch::roundEnded);
    m_round->start(QCoreApplication::applicationFilePath(), lookupArguments());
}

void Watch::readRecords()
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

void Watch::takeRecord(QJsonObject record)
{
    ++m_records;
    const QString city = record.value(u"city"_s).toString();
    if (m_request.json) {
        record.insert(u"round"_s, m_roundNumber);
        record.insert(
            u"next"_s, m_schedule.next().toTimeZone(WatchSchedule::chinaTime()).toString(Qt::ISODate));
        CommandLine::printOut(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    } else if (record.value(u"line"_s).isString()) {
        CommandLine::printOut(PrintableText::forTerminal(record.value(u"line"_s).toString()));
    }
    if (record.value(u"outcome"_s).toString() != u"reading"_s)
        CommandLine::printProblem(
            PrintableText::forTerminal(u"%1: %2"_s.arg(city, record.value(u"message"_s).toString())));
    notifyOf(record);
}

void Watch::notifyOf(const QJsonObject &record)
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
        ? u"来源：Open-Meteo 模型估算，%1"_s.arg(hourText(observed.isValid() ? observed : m_roundTime))
        : u"来源：搜索页面 %1，%2 查询"_s.arg(m_settings.searchHost, hourText(m_roundTime));
    m_notifications->show(city,
        {NotifyPolicy::summary(change, city, index, level), u"%1。\n%2"_s.arg(level.advice, source),
            NotifyPolicy::urgency(level)});
}

void Watch::roundEnded(int exitCode, QProcess::ExitStatus status)
{
    readRecords();
    // Deleted from the event loop: this is its own signal.
    m_round.release()->deleteLater();
    if (m_stopSignal) {
        QCoreApplication::exit(CommandLine::SignalBase + *m_stopSignal);
        return;
    }
    if (status != QProcess::NormalExit || m_records < m_request.cities.size()) {
        const QString why = status != QProcess::NormalExit ? u"查询进程意外结束"_s
                                                           : u"查询进程的退出状态为 %1"_s.arg(exitCode);
        CommandLine::printProblem(u"第 %1 轮查询没有完成（%2）；下一轮在 %3"_s.arg(m_roundNumber)
                                      .arg(why, hourText(m_schedule.next())));
    }
    look();
}

void Watch::stop(int signal)
{
    m_stopSignal = signal;
    m_lookTimer.stop();
    if (!m_round) {
        QCoreApplication::exit(CommandLine::SignalBase + signal);
        return;
    }
    // The round ends its lookups as a lookup run does on a signal: its pages closed and its
    // temporary folders removed. Its end ends the watch.
    ::kill(pid_t(m_round->processId()), SIGTERM);
    QTimer::singleShot(StopGrace, this, [this] {
        if (m_round)
            m_round->kill();
    });
}

} // namespace

int run(const CommandLine::Request &request, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lumora"_s);
    Watch watch(request);
    watch.start();
    return app.exec();
}

} // namespace WatchRun
