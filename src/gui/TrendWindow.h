// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupSettings.h"
#include "OpenMeteoClient.h"
#include "ShellOpen.h"

#include <QString>
#include <QWidget>

class QLabel;
class TrendChart;

// A city's air over the last and the next 24 hours, from Open-Meteo: a small window of its own
// beside the main one, captioned "北京 · 空气趋势". Open-Meteo is asked only when the window
// fetches, and nothing is kept: each fetch asks afresh.
class TrendWindow : public QWidget
{
    Q_OBJECT

public:
    enum class State {
        Loading, // the request is under way: the window says so
        Shown, // the bars and the caption
        Failed, // the request failed: the window says why
    };

    // The requests go through `transport`; the credit's link is opened with `openLink` (the main
    // window's own opener).
    TrendWindow(const QString &city, const LookupSettings &settings, TransportSource transport,
        ShellOpener openLink = ShellOpen, QWidget *parent = nullptr);

    const QString &city() const { return m_city; }
    State state() const { return m_state; }
    TrendChart *chart() const { return m_chart; }
    // The caption line over the bars, or what the window says while loading or after a failure.
    QString caption() const;

    // Asks Open-Meteo for the city's hourly series, replacing a request under way.
    void fetch();

    // Where a trend window opens: beside the main window's `frame`, not over the results, where
    // `screen` has room for it; `open` windows already open push it a step down and to the right
    // each. It is never larger than the screen, and lies whole on it.
    static QRect placement(QSize wanted, QSize minimum, const QRect &frame, const QRect &screen, int open);

    // "数据：Open-Meteo.com（CAMS 模型估算）", as rich text with the link.
    static QString creditText();

Q_SIGNALS:
    void stateChanged(State state);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setState(State state, const QString &caption);
    void onAnswer(const OpenMeteoClient::Answer &answer);

    QString m_city;
    State m_state = State::Loading;
    OpenMeteoClient m_client;
    QLabel *m_caption = nullptr;
    TrendChart *m_chart = nullptr;
    QLabel *m_credit = nullptr;
};
