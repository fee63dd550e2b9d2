// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "PageServer.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

// Open-Meteo's two services on 127.0.0.1, as the second source and the trend ask them. Each city
// answers the way the test sets; a city the test has not set is no place at all.
class MeteoServer : public PageServer
{
public:
    enum class Answer {
        Reading, // a place and its figures: PM2.5 of `pm25`, PM10 of 80, the rest low
        NoSuchPlace, // geocoding finds nothing
        ErrorJson, // the air-quality service says {"error": true, …} with 400
        Html, // a web page with 200
        Malformed, // JSON cut short
        NullValues, // every figure null
        Never, // the air-quality request is never answered
    };

    MeteoServer();
    ~MeteoServer() override;

    void set(const QString &city, Answer answer, double pm25 = 50);
    // Geocoding puts the city here (a district, a county): its air quality is then no reading.
    void setPlace(const QString &city, double latitude, double longitude);
    // The hourly series a Reading city's trend gives: PM2.5 for the 48 hours around the hour now
    // in Beijing (the first is 23 hours before it; none is null), within a series from the start
    // of yesterday to the end of tomorrow whose other hours are null. Without it, every hour
    // has the city's `pm25`.
    void setTrend(const QString &city, const QList<std::optional<double>> &pm25);
    // The two base addresses, for LookupSettings or the command line's options.
    QString geocoding() const;
    QString airQuality() const;

private:
    struct City
    {
        Answer answer = Answer::NoSuchPlace;
        double pm25 = 50;
        std::optional<QList<std::optional<double>>> trend;
    };
    QByteArray hourlyAnswer(const City &city, double latitude) const;
    QHash<QString, City> m_cities;
    QStringList m_names; // a city's place has its index here for its latitude
    QHash<QString, QPair<double, double>> m_places;
    QList<QPointer<QTcpSocket>> m_held;
};
