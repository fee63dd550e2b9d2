// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"
#include "ReadingIcon.h"
#include "WatchRounds.h"

#include <QJsonObject>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class TForm1;
class TrendWindow;

// `lumora --tray 北京`: the city's reading as a tray icon (ReadingIcon), kept current by the
// watch's rounds, its tooltip the status bar's sentence; its menu a round now, the city's trend,
// the main window looking the city up, and 退出.
class ReadingTray : public QObject
{
public:
    enum class State {
        Looking, // no round has ended yet
        Current, // the last round read the city
        Stale, // the last round failed: the reading before it, greyed, with the failure
        Unread, // every round so far failed
    };

    // `quit` ends the program with the status given, once the round under way has ended.
    ReadingTray(const CommandLine::Request &request, std::function<void(int status)> quit);
    ~ReadingTray() override;

    void start();
    // Ends the round under way, then quits with `status`.
    void stop(int status);

    State state() const { return m_state; }
    // What the tooltip says.
    QString sentence() const;
    ReadingIcon::Look look() const;
    QMenu *menu() { return &m_menu; }

private:
    void onRecord(const QJsonObject &record);
    void onRoundFailed(const QString &why);
    void showState();
    void openTrend();
    void openWindow();

    const CommandLine::Request m_request;
    const QString m_city;
    std::function<void(int)> m_quit;
    int m_status = 0;
    State m_state = State::Looking;
    QJsonObject m_reading; // the last record with a reading
    QString m_failure; // why the last round gave none
    // The tray's title is the application's name (Qt gives it no other): it follows the
    // sentence until a window is opened, whose engine names its folders after it.
    bool m_titleFollows = true;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    WatchRounds m_rounds;
    QPointer<TrendWindow> m_trend;
    QPointer<TForm1> m_window;
};
