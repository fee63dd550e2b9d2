// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ReadingTray.h"

#include "DesktopNotifications.h"
#include "LookupParts.h"
#include "LookupResult.h"
#include "ShellOpen.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WatchRun.h"
#include "WatchSentences.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// The callbacks capture `this`, but the constructor starts no round. The request must name at
// least one city, since the first becomes the tray's. Quitting goes through the rounds' third
// callback, so m_quit is called only once they have stopped; a notifier is made only when a level
// was given.
ReadingTray::ReadingTray(const CommandLine::Request &request, std::function<void(int)> quit)
    : m_request(request)
    , m_city(request.cities.constFirst())
    , m_quit(std::move(quit))
    , m_rounds(WatchRun::planFor(request, QCoreApplication::applicationFilePath()),
          {
              [this](const QJsonObject &record) { onRecord(record); },
              [this](const QString &why) { onRoundFailed(why); },
              [this] { m_quit(m_status); },
          },
          request.notifyLevel,
          request.notifyLevel ? DesktopNotifications::watchNotifier(this) : WatchRounds::Notifier())
{
    m_menu.addAction(WatchSentences::refreshNow(), this, [this] { m_rounds.roundNow(); })
        ->setObjectName(u"refreshAction"_s);
    m_menu.addAction(WatchSentences::trend(), this, &ReadingTray::openTrend)->setObjectName(u"trendAction"_s);
    m_menu.addAction(WatchSentences::openLumora(), this, &ReadingTray::openWindow)
        ->setObjectName(u"openAction"_s);
    m_menu.addSeparator();
    m_menu.addAction(WatchSentences::quit(), this, [this] { stop(0); })->setObjectName(u"quitAction"_s);
    m_icon.setContextMenu(&m_menu);
}

ReadingTray::~ReadingTray()
{
    // Closing deletes each window and clears its QPointer, so this deletes only those still open
    // and does nothing for the rest.
    delete m_window;
    delete m_trend;
}

void ReadingTray::start()
{
    // The icon needs its image before it is shown; Qt warns when it has none.
    showState();
    m_icon.show();
    m_rounds.start();
}

void ReadingTray::stop(int status)
{
    // Set before the rounds are stopped, because their stopped callback passes it to m_quit.
    m_status = status;
    m_rounds.stop();
}

QString ReadingTray::sentence() const
{
    switch (m_state) {
    case State::Looking:
        return LookupResult::loadingMessage(m_city);
    case State::Current:
        return m_reading.value(u"message"_s).toString();
    case State::Stale:
        return WatchSentences::staleReading(
            m_reading.value(u"message"_s).toString(), m_reading.value(u"read_at"_s).toString(), m_failure);
    case State::Unread:
        return m_failure;
    }
    return {};
}

ReadingIcon::Look ReadingTray::look() const
{
    // Looking and Unread share the empty look with its three dots; only the tooltip tells them
    // apart.
    if (m_state != State::Current && m_state != State::Stale)
        return {};
    const qint64 index = m_reading.value(u"aqi"_s).toInteger();
    return {index, AirQualityLevel::forIndex(index).rgb, m_state == State::Stale};
}

void ReadingTray::onRecord(const QJsonObject &record)
{
    // A record without a numeric index counts as a failed round, with its message as the reason,
    // and leaves the last good reading in place.
    if (!record.value(u"aqi"_s).isDouble()) {
        onRoundFailed(record.value(u"message"_s).toString());
        return;
    }
    m_reading = record;
    m_reading.insert(u"read_at"_s, WatchRounds::hourText(QDateTime::currentDateTimeUtc()));
    m_state = State::Current;
    showState();
}

void ReadingTray::onRoundFailed(const QString &why)
{
    m_failure = why;
    // Without any reading so far a failure gives Unread; once one has been stored, which is never
    // cleared, a failure gives Stale.
    m_state = m_reading.isEmpty() ? State::Unread : State::Stale;
    showState();
}

void ReadingTray::showState()
{
    if (m_state == State::Current)
        m_failure.clear();
    const QString text = sentence();
    if (m_titleFollows)
        QCoreApplication::setApplicationName(text.section(u'\n', 0, 0));
    m_icon.setIcon(ReadingIcon::icon(look()));
    m_icon.setToolTip(text);
}

void ReadingTray::openTrend()
{
    // A window still open is reused and fetches again; a closed one has cleared the pointer and is
    // built anew.
    if (!m_trend) {
        const LookupParts parts(PluginLoader::program, m_request.settings());
        m_trend = new TrendWindow(m_city, parts.settings, parts.transport());
        m_trend->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_trend->show();
    m_trend->raise();
    m_trend->fetch();
}

void ReadingTray::openWindow()
{
    if (!m_window) {
        // From here the engine may run in this process: its folders take the program's name.
        m_titleFollows = false;
        // The flag is not set back when the window closes, so later rounds change the icon and
        // tooltip but not the name.
        QCoreApplication::setApplicationName(u"lumora"_s);
        m_window = new TForm1;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setSettings(m_request.settings());
    }
    m_window->show();
    m_window->raise();
    m_window->ComboBox_Url->setCurrentText(m_city);
    m_window->Button3Click(m_window->Button3);
}
