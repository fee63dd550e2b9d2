// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "TrendWindow.h"

#include "AirTrend.h"
#include "LightStyle.h"
#include "ProgramIcon.h"
#include "TrendChart.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Shows one city's air trend as a caption, a chart and a credit line, and moves between loading,
// shown and failed. The constructor builds the widgets and sends no request; fetch() starts one,
// and its answer comes back through onAnswer(), which turns samples into bars or passes on the
// failure message. Each change of state goes through setState(), which keeps caption, chart and
// accessible description in step.
TrendWindow::TrendWindow(const QString &city, const LookupSettings &settings, TransportSource transport,
    ShellOpener openLink, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_city(city)
    , m_client({settings.geocoding, settings.airQuality}, std::move(transport))
{
    setWindowTitle(u"%1 · 空气趋势"_s.arg(city));
    setWindowIcon(programIcon());
    setAttribute(Qt::WA_DeleteOnClose);

    m_caption = new QLabel(this);
    m_caption->setFont(designFont(14));
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    m_chart = new TrendChart(this);
    m_credit = new QLabel(creditText(), this);
    m_credit->setTextFormat(Qt::RichText);
    m_credit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_credit->setAccessibleName(u"数据：Open-Meteo.com（CAMS 模型估算）"_s);
    connect(m_credit, &QLabel::linkActivated, this, [openLink = std::move(openLink)](const QString &link) {
        // The address is the link's own, shown in the window: nothing more to say here.
        openLink(QUrl(link), {});
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_credit);
    // Needs the caption and the chart to exist already, since setState() writes to both.
    setState(State::Loading, {});
}

QString TrendWindow::creditText()
{
    return u"数据：<a href=\"https://open-meteo.com/\">Open-Meteo.com</a>（CAMS 模型估算）"_s;
}

// Tries the right of the frame, then its left, then below it. On a screen 1920 wide from x 0, a
// frame at x 900 and 600 wide gives x 1507; a window 800 wide would pass the edge, so it goes to
// 900 - 8 - 800 = 92.
QRect TrendWindow::placement(QSize wanted, QSize minimum, const QRect &frame, const QRect &screen, int open)
{
    constexpr int Gap = 8;
    constexpr int Cascade = 24;
    QSize size = wanted;
    if (screen.isValid())
        size = size.boundedTo(screen.size() - QSize(2 * Gap, 2 * Gap)).expandedTo(minimum);
    QPoint at(frame.right() + Gap, frame.top());
    if (screen.isValid() && at.x() + size.width() > screen.right())
        at.setX(frame.left() - Gap - size.width());
    if (screen.isValid() && at.x() < screen.left())
        at = QPoint(screen.center().x() - size.width() / 2,
            qMin(frame.bottom() + Gap, screen.bottom() - size.height()));
    at += QPoint(open * Cascade, open * Cascade);
    // Whole on the screen, however the steps and the sizes add up.
    if (screen.isValid()) {
        // QRect::right() is the last pixel inside, hence the + 1. The qMax keeps the upper bound
        // from falling below the lower when the window is wider than the screen; the left edge
        // then wins.
        at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() + 1 - size.width())));
        at.setY(qBound(screen.top(), at.y(), qMax(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return QRect(at, size);
}

QString TrendWindow::caption() const
{
    return m_caption->text();
}

void TrendWindow::fetch()
{
    // Set before the request, so that Loading can't overwrite an answer, however soon it comes.
    setState(State::Loading, {});
    m_client.fetchTrend(m_city, [this](const OpenMeteoClient::Answer &answer) { onAnswer(answer); });
}

void TrendWindow::onAnswer(const OpenMeteoClient::Answer &answer)
{
    if (answer.outcome != OpenMeteoClient::Answer::Outcome::Reading) {
        // The window names its city in every state, not only in its title.
        setState(State::Failed, u"%1：%2"_s.arg(m_city, answer.message));
        return;
    }
    const QList<AirTrend::Bar> bars = AirTrend::bars(answer.samples, QDateTime::currentDateTime());
    // The bars go in before the state changes, so whoever receives stateChanged finds them in the
    // chart.
    m_chart->setBars(bars);
    setState(State::Shown, AirTrend::captionFor(m_city, bars));
}

void TrendWindow::setState(State state, const QString &caption)
{
    m_state = state;
    if (state != State::Shown)
        m_chart->setBars({});
    // Loading has its own sentence and ignores the caption passed in.
    const QString text =
        state == State::Loading ? u"正在向 Open-Meteo 查询%1的空气趋势…"_s.arg(m_city) : caption;
    m_caption->setText(text);
    // What the picture shows, for those who cannot see it: the caption says it in one line.
    m_chart->setAccessibleDescription(text);
    Q_EMIT stateChanged(state);
}

void TrendWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
