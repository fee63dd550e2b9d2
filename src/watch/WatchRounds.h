// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "NotifyPolicy.h"
#include "WatchSchedule.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The rounds of a watch (`--watch`, `--tray`): the cities looked up now and then at each round of
// the WatchSchedule, each city's record handed on in the order given, and, with a notification
// level, the desktop told when a city's level crosses it.
//
// Each round is a lookup run of its own, in a child process (`lumora --json`): the engine's
// helper processes (its zygotes, its renderers) live as long as the process that started them,
// so between rounds no engine process is alive and the watch holds no more than a Qt Core
// program with one timer. Qt Core alone: `lumora-watch` is built on it.
class WatchRounds : public QObject
{
public:
    // What a watch looks up, and how often.
    struct Plan
    {
        // The program that looks a round up, and its options (a lookup run's: `--json` and the
        // sources); the cities follow them, after "--".
        QString program;
        QStringList lookupOptions;
        QStringList cities;
        // None: every hour at minute 40.
        std::optional<int> everyMinutes;
        // The search host, as a notification names the source.
        QString searchHost;
    };

    // A notification the desktop is to show in place of the city's earlier one.
    struct Notification
    {
        QString summary;
        QString body;
        int urgency = 1; // 0 low, 1 normal, 2 critical
    };
    using Notifier = std::function<void(const QString &city, const Notification &notification)>;

    struct Events
    {
        // Each city's record of the round (as `lumora --json` prints it), with its `round` and the
        // `next` round's time.
        std::function<void(const QJsonObject &record)> record;
        // A round that did not give every city's record, and why, in a sentence.
        std::function<void(const QString &why)> roundFailed;
        // After stop(): the round under way has ended its lookups.
        std::function<void()> stopped;
    };

    // With a notification level (NotifyPolicy), each crossing goes to `notifier`.
    WatchRounds(Plan plan, Events events, std::optional<int> notifyLevel = std::nullopt,
        Notifier notifier = {}, QObject *parent = nullptr);
    ~WatchRounds() override;

    // The first round, from the event loop.
    void start();
    // A round now; the next counts from it. Asked while a round is under way (its readings may
    // already be shown), it comes as soon as that round has ended.
    void roundNow();
    // Ends the round under way as a lookup run ends on a signal (its pages closed, its temporary
    // folders removed); `stopped` follows.
    void stop();

    QDateTime next() const { return m_schedule.next(); }
    // China's time of day, "HH:mm".
    static QString hourText(const QDateTime &time);

private:
    void look();
    void startRound();
    void readRecords();
    void takeRecord(QJsonObject record);
    void notifyOf(const QJsonObject &record);
    void roundEnded(int exitCode, QProcess::ExitStatus status);
    QStringList lookupArguments() const;

    const Plan m_plan;
    Events m_events;
    WatchSchedule m_schedule;
    QElapsedTimer m_monotonic;
    QTimer m_lookTimer;
    // The round under way: its lookups' process, and what it printed so far.
    std::unique_ptr<QProcess> m_round;
    QByteArray m_partialLine;
    qsizetype m_records = 0;
    int m_roundNumber = 0;
    QDateTime m_roundTime;
    bool m_stopping = false;
    bool m_roundAsked = false; // roundNow() while a round was under way
    std::optional<NotifyPolicy> m_policy;
    Notifier m_notifier;
};
