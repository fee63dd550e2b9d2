// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "MeteoServer.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Plays a geocoding and an air-quality service from tables that the tests fill. The two requests
// are tied together by latitude alone: geocoding gives a city 30 plus its index in the list of
// names, and the air-quality handler turns that number back into the city. Its scripted answer
// then decides what is sent, with the hourly series built apart from the current figures. The
// tables are read at each request, so a change made between two requests shows in the second.
MeteoServer::MeteoServer()
{
    handle(u"/v1/search"_s, [this](const Request &request, QTcpSocket *socket) {
        const QString name = request.value(u"name"_s);
        // A place set by setPlace() comes before the city's scripted answer, even NoSuchPlace.
        if (m_places.contains(name)) {
            const auto [latitude, longitude] = m_places.value(name);
            reply(socket, 200, "application/json",
                uR"({"results":[{"id":2,"name":"%1","latitude":%2,"longitude":%3,"feature_code":"PPLA3",
                    "country_code":"CN","admin1":"某省","population":300000}]})"_s.arg(name)
                    .arg(latitude)
                    .arg(longitude)
                    .toUtf8());
            return;
        }
        const City city = m_cities.value(name);
        // A city that was never set and one set to NoSuchPlace get the same reply: valid JSON with
        // no "results" key.
        if (!m_cities.contains(name) || city.answer == Answer::NoSuchPlace) {
            reply(socket, 200, "application/json", R"({"generationtime_ms":0.5})");
            return;
        }
        // The city's own place, found by its index in the table as its latitude.
        const qsizetype index = m_names.indexOf(name);
        reply(socket, 200, "application/json",
            uR"({"results":[{"id":1,"name":"%1","latitude":%2,"longitude":116.4,"feature_code":"PPLA",
                "country_code":"CN","admin1":"某省","population":1000000}]})"_s.arg(name)
                .arg(30 + index)
                .toUtf8());
    });
    handle(u"/v1/air-quality"_s, [this](const Request &request, QTcpSocket *socket) {
        // Undoes the geocoding step: latitude 32 gives index 2, the third city set. An index
        // outside the list gives an empty name, which, unless a test has set it, leads to a
        // default City and so to null figures.
        const int index = qRound(request.value(u"latitude"_s).toDouble()) - 30;
        const City city = m_cities.value(m_names.value(index));
        switch (city.answer) {
        case Answer::ErrorJson:
            reply(socket, 400, "application/json",
                R"({"error":true,"reason":"Cannot initialize WeatherVariable"})");
            return;
        case Answer::Html:
            reply(socket, 200, "text/html", PageServer::html(u"<p>维护中</p>"_s));
            return;
        case Answer::Malformed:
            reply(socket, 200, "application/json", R"({"current":{"time":"2026-12-16T12:00","pm2_5":)");
            return;
        case Answer::Never:
            // Nothing is written, so the request stays open until the client gives up or the
            // destructor aborts the socket.
            m_held << socket;
            return;
        case Answer::NullValues:
        case Answer::Reading:
        case Answer::NoSuchPlace:
            break;
        }
        // The `hourly` parameter tells a trend request from one for current figures. The failing
        // answers above have already returned, so they apply to both kinds.
        if (!request.value(u"hourly"_s).isEmpty()) {
            reply(socket, 200, "application/json", hourlyAnswer(city, 30 + index));
            return;
        }
        const bool values = city.answer == Answer::Reading;
        // Without values each figure becomes the bare JSON word null, so the reply stays well
        // formed and keeps all its keys.
        const auto figure = [values](double v) { return values ? QString::number(v) : u"null"_s; };
        reply(socket, 200, "application/json",
            uR"({"latitude":%1,"longitude":116.4,"utc_offset_seconds":28800,"timezone":"Asia/Shanghai",
                "current_units":{"time":"iso8601","pm2_5":"μg/m³","carbon_monoxide":"μg/m³"},
                "current":{"time":"2026-12-16T12:00","interval":3600,"pm2_5":%2,"pm10":%3,"ozone":%4,
                "nitrogen_dioxide":%5,"sulphur_dioxide":%6,"carbon_monoxide":%7}})"_s.arg(30 + index)
                .arg(figure(city.pm25), figure(80), figure(40), figure(30), figure(8), figure(500))
                .toUtf8());
    });
}

MeteoServer::~MeteoServer()
{
    // The list holds QPointers, so a socket already deleted reads as null here and is passed over.
    for (const auto &socket : std::as_const(m_held))
        if (socket)
            socket->abort();
}

void MeteoServer::set(const QString &city, Answer answer, double pm25)
{
    // A name is added only once: setting a city again keeps its index, and so the latitude already
    // given out for it.
    if (!m_cities.contains(city))
        m_names.append(city);
    // Replaces the whole entry, so a trend set earlier is dropped.
    m_cities.insert(city, {answer, pm25, std::nullopt});
}

void MeteoServer::setPlace(const QString &city, double latitude, double longitude)
{
    m_places.insert(city, {latitude, longitude});
}

void MeteoServer::setTrend(const QString &city, const QList<std::optional<double>> &pm25)
{
    set(city, Answer::Reading);
    // Must follow set(), which clears the trend.
    m_cities[city].trend = pm25;
}

QByteArray MeteoServer::hourlyAnswer(const City &city, double latitude) const
{
    // As the service gives it: local times in Beijing without an offset, from yesterday's start.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone(8 * 3600));
    const QDateTime start(now.date().addDays(-1), QTime(0, 0), QTimeZone(8 * 3600));
    // Index of the current hour: the 24 hours of yesterday come first, so 10:00 is index 34.
    const int nowInSeries = 24 + now.time().hour();
    constexpr int Hours = 72, FirstBarBeforeNow = 23;
    QStringList times, values;
    for (int i = 0; i < Hours; ++i) {
        times.append(u"\"%1\""_s.arg(start.addSecs(i * 3600).toString(u"yyyy-MM-ddTHH:mm"_s)));
        std::optional<double> value =
            city.answer == Answer::Reading ? std::optional(city.pm25) : std::nullopt;
        if (city.trend) {
            // Position within the given trend. At 10:00 bar 0 is index 34 - 23 = 11, and 48 bars
            // end at index 58. Even at 23:00 they run from 24 to 71, the last of the 72 hours.
            const qsizetype bar = i - (nowInSeries - FirstBarBeforeNow);
            // Hours before the first bar or past the end of the list are null, so a shorter trend
            // is allowed.
            value = bar >= 0 && bar < city.trend->size() ? city.trend->at(bar) : std::nullopt;
        }
        values.append(value ? QString::number(*value) : u"null"_s);
    }
    // PM2.5 alone: it alone sets each hour's index, and a null hour has no value at all.
    return uR"({"latitude":%1,"longitude":116.4,"utc_offset_seconds":28800,"timezone":"Asia/Shanghai",
        "hourly_units":{"time":"iso8601","pm2_5":"μg/m³","carbon_monoxide":"μg/m³"},
        "hourly":{"time":[%2],"pm2_5":[%3]}})"_s.arg(latitude)
        .arg(times.join(u','), values.join(u','))
        .toUtf8();
}

QString MeteoServer::geocoding() const
{
    return u"http://%1/v1/search"_s.arg(host());
}

QString MeteoServer::airQuality() const
{
    return u"http://%1/v1/air-quality"_s.arg(host());
}
