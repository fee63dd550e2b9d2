// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// Exact instruction counts of the program's text work on fixed inputs, each beside a reference
// doing comparable work with Qt itself in the same run. Run under callgrind (bench/run-instructions
// does both steps):
//
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=DIR/out.%p bench_instructions
//   bench_instructions --judge DIR
//
// The first counts each side of each pair on its own: each call is made once uncounted (what a
// call does only the first time in a process is not what the pair compares), then collection is
// switched on just around a second call and the count dumped under the side's name, so neither
// start-up nor building the inputs is counted. The second reads the dumps, prints each pair's counts, ratio
// and goal, and exits with 1 when a ratio passes its goal or a count is missing. Counts are the same from run
// to run: no clock, no randomness (QHash seeds are fixed by the caller), no threads.
//
// A pair is one row of pairs() below: its name, its goal for program / reference, and the two
// calls. The inputs are built before any counting.
#include "AirQualityPassage.h"
#include "Unit_Ostrel_StringSearch.h"

// The second source's reading: counted once the core has it.
#if __has_include("ChinaAqi.h") && __has_include("OpenMeteo.h")
#define LUMORA_COUNT_OPEN_METEO 1
#include "ChinaAqi.h"
#include "OpenMeteo.h"

#include <QJsonDocument>
#include <QJsonObject>
#endif

// The national stations' feed: counted once the core has it.
#if __has_include("StationFeed.h")
#define LUMORA_COUNT_STATIONS 1
#include "StationFeed.h"
#include "StationRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#endif

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Text laid out like a search page's visible text, deterministic: Chinese and ASCII mixed, with
// words that share their first characters with the labels (空气, 空气质量, 指数, 数据) so a search
// has to look closer now and then, and the results' titles with the noise the passage cut takes
// out. `tail` ends the text.
QString pageText(qsizetype size, QStringView tail)
{
    static constexpr QStringView pieces[] = {u"北京市 ", u"今日空气", u"PM2.5 ", u"质量良 ", u"<b>AQI</b> ",
        u"指数 ", u"实时", u"http://", u"weather ", u"空气湿度 ", u"58 μg/m³ ", u"首要污染物", u"\n",
        u"更新于 10:00 ", u"城市排名", u"数据", u"2014-11-02 ", u"空气质量 ", u"监测点 ", u"优", u"指数 123 ",
        u"北京_PM2.5监测网 "};
    constexpr quint32 pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    QString text;
    text.reserve(size + tail.size());
    quint32 state = 12345;
    while (text.size() < size - tail.size()) {
        state = state * 1664525u + 1013904223u;
        text += pieces[(state >> 16) % pieceCount];
    }
    text.truncate(size - tail.size());
    text += tail;
    return text;
}

// A 1 MB page (UTF-16): the reading 200 code units before its end, as far from the start as a
// real page puts it at most, so every search runs over almost all of it.
constexpr qsizetype PageUnits = 512 * 1024;
constexpr QStringView Reading = u"空气质量指数： 85 良 首要污染物：PM2.5 数据来源：中国环境监测总站";
constexpr QStringView Phrase = u"空气质量指数";

#ifdef LUMORA_COUNT_OPEN_METEO
// An air-quality answer of the weather service, laid out as it answers: the hourly series from
// the start of yesterday to the end of tomorrow (72 hours, six pollutants, a few hours without a
// value), or the current hour only. Deterministic figures in the ranges a Chinese city sees.
constexpr int TrendHours = 72;

QByteArray airQualityAnswer(bool trend)
{
    static constexpr const char *Keys[] = {
        "pm2_5", "pm10", "ozone", "nitrogen_dioxide", "sulphur_dioxide", "carbon_monoxide"};
    const auto figure = [](int variable, int hour) -> QByteArray {
        if (variable == 4 && hour % 23 == 5)
            return "null";
        const double base[] = {35, 60, 80, 30, 8, 600};
        const double value = base[variable] * (1 + 0.6 * ((hour * 7 + variable * 3) % 17) / 17.0);
        return QByteArray::number(value, 'f', 1);
    };
    const QByteArray head =
        R"({"latitude":39.9,"longitude":116.4,"generationtime_ms":1.234,"utc_offset_seconds":28800,)"
        R"("timezone":"Asia/Shanghai","timezone_abbreviation":"CST","elevation":44.0,)";
    const QByteArray units =
        R"({"time":"iso8601","pm2_5":"μg/m³","pm10":"μg/m³","ozone":"μg/m³",)"
        R"("nitrogen_dioxide":"μg/m³","sulphur_dioxide":"μg/m³","carbon_monoxide":"μg/m³"})";
    if (!trend) {
        QByteArray current = R"({"time":"2026-12-16T12:00","interval":3600)";
        for (int v = 0; v < 6; ++v)
            current += ",\"" + QByteArray(Keys[v]) + "\":" + figure(v, 12);
        return head + R"("current_units":)" + units + R"(,"current":)" + current + "}}";
    }
    QByteArray hourly = R"({"time":[)";
    for (int h = 0; h < TrendHours; ++h)
        hourly += (h ? ",\"" : "\"") +
            QDateTime(QDate(2026, 12, 15), QTime(0, 0))
                .addSecs(3600 * h)
                .toString(u"yyyy-MM-ddTHH:mm"_s)
                .toLatin1() +
            '"';
    hourly += ']';
    for (int v = 0; v < 6; ++v) {
        hourly += ",\"" + QByteArray(Keys[v]) + "\":[";
        for (int h = 0; h < TrendHours; ++h)
            hourly += (h ? "," : "") + figure(v, h);
        hourly += ']';
    }
    return head + R"("hourly_units":)" + units + R"(,"hourly":)" + hourly + "}}";
}
#endif

struct Inputs
{
    QString withReading = pageText(PageUnits, Reading.toString() + QString(200 - Reading.size(), u' '));
    QString withoutPhrase = pageText(PageUnits, u"页脚");
#ifdef LUMORA_COUNT_OPEN_METEO
    QByteArray current = airQualityAnswer(false);
    QByteArray trend = airQualityAnswer(true);
#endif
#ifdef LUMORA_COUNT_STATIONS
    // 2,000 stations, about as many as the platform publishes, in its shape (with a byte-order
    // mark), at a fixed hour.
    QByteArray feed = "\xEF\xBB\xBF" +
        StationRows::feed(
            StationRows::standIn(2000), QDateTime(QDate(2026, 4, 2), QTime(14, 0), StationRows::chinaTime()));
#endif
};

// The work counted must not be optimised away: each side's answer lands here and is checked.
volatile qsizetype answer;

struct Side
{
    QString what; // for the table
    std::function<qsizetype()> run;
    qsizetype expected; // its answer for the input
};

struct Pair
{
    QString name;
    // program / reference at most: the ratio measured when the pair was set up, plus 10 %
    double goal;
    Side program, reference;
};

// The passage the cut gives for the page: the reading up to its end label, trimmed.
const qsizetype PassageUnits = Reading.indexOf(AirQualityPassage::EndLabel) - 1;

std::vector<Pair> pairs(const Inputs &in)
{
    const QString wildcard = u"MatchWildcard(page, \"*空气质量指数*\")"_s;
    const QString contains = u"QStringView::contains(\"空气质量指数\")"_s;
    std::vector<Pair> out{
        {u"wildcard-near-end"_s, 1.10,
            {wildcard, [&] { return qsizetype(MatchWildcard(in.withReading, u"*空气质量指数*")); }, 1},
            {contains, [&] { return qsizetype(QStringView(in.withReading).contains(Phrase)); }, 1}},
        {u"wildcard-absent"_s, 1.10,
            {wildcard, [&] { return qsizetype(MatchWildcard(in.withoutPhrase, u"*空气质量指数*")); }, 0},
            {contains, [&] { return qsizetype(QStringView(in.withoutPhrase).contains(Phrase)); }, 0}},
        // The reading's start label lies near the end: the reference is one search over the page.
        // The cut makes one pass for the noise, copies the page without it and searches that.
        {u"passage-cut"_s, 3.62,
            {u"AirQualityPassage::cut(page)"_s, [&] { return AirQualityPassage::cut(in.withReading).size(); },
                PassageUnits},
            {u"QStringView::indexOf(\"空气质量指数：\")"_s,
                [&] { return QStringView(in.withReading).indexOf(AirQualityPassage::StartLabel); },
                PageUnits - 200}},
    };
#ifdef LUMORA_COUNT_OPEN_METEO
    // The weather service's answer read and its index reckoned (HJ 633-2026) for each hour,
    // beside Qt's own JSON reading of the same text.
    const QString fromJson = u"QJsonDocument::fromJson(answer)"_s;
    out.push_back({u"meteo-current"_s, 1.49,
        {u"OpenMeteo::readCurrent + ChinaAqi::compute"_s,
            [&] {
                const auto sample = OpenMeteo::readCurrent(in.current);
                const auto *read = std::get_if<OpenMeteo::Sample>(&sample);
                return qsizetype(read && ChinaAqi::compute(read->values));
            },
            1},
        {fromJson,
            [&] { return qsizetype(QJsonDocument::fromJson(in.current).object().contains("current"_L1)); },
            1}});
    out.push_back({u"meteo-trend"_s, 2.55,
        {u"OpenMeteo::readHourly + ChinaAqi::compute, each hour"_s,
            [&] {
                const auto samples = OpenMeteo::readHourly(in.trend);
                qsizetype reckoned = 0;
                if (const auto *read = std::get_if<QList<OpenMeteo::Sample>>(&samples))
                    for (const OpenMeteo::Sample &s : *read)
                        reckoned += ChinaAqi::compute(s.values).has_value();
                return reckoned;
            },
            TrendHours},
        {fromJson,
            [&] { return qsizetype(QJsonDocument::fromJson(in.trend).object().size() > 0) * TrendHours; },
            TrendHours}});
#endif
#ifdef LUMORA_COUNT_STATIONS
    // The feed read and one city's figure reckoned from its twelve stations, beside Qt's own
    // JSON reading of the same bytes.
    out.push_back({u"stations-feed"_s, 1.50,
        {u"StationFeed::read + forCity(北京)"_s,
            [&] {
                const auto read = StationFeed::read(in.feed);
                const auto *feed = std::get_if<StationFeed::Feed>(&read);
                const StationFeed::Answer city =
                    feed ? StationFeed::forCity(*feed, u"北京"_s) : StationFeed::Answer();
                return qsizetype(city.figure ? city.figure->index.aqi : 0);
            },
            110},
        {u"QJsonDocument::fromJson(feed)"_s,
            [&] {
                return QJsonDocument::fromJson(
                    QByteArray::fromRawData(in.feed.constData() + 3, in.feed.size() - 3))
                    .array()
                    .size();
            },
            2000}});
#endif
    return out;
}

// Counts one call: collection on just around it, then dumped under `label`.
qsizetype counted(const QString &label, const std::function<qsizetype()> &work)
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    const qsizetype result = work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.toUtf8().constData());
    return result;
}

int count()
{
    const Inputs inputs;
    for (const Pair &pair : pairs(inputs)) {
        for (const auto &[label, side] :
            {std::pair{u"program"_s, pair.program}, std::pair{u"reference"_s, pair.reference}}) {
            // Once before counting: what a call does only the first time in a process (a table
            // built, a locale loaded) is not what the pair compares.
            answer = side.run();
            answer = counted(pair.name + u'/' + label, side.run);
            if (answer != side.expected) {
                std::fprintf(stderr, "%s/%s: answered %lld, not %lld\n", qPrintable(pair.name),
                    qPrintable(label), qlonglong(answer), qlonglong(side.expected));
                return 1;
            }
        }
    }
    if (!RUNNING_ON_VALGRIND)
        std::printf("Answers checked; counts need callgrind (bench/run-instructions).\n");
    return 0;
}

// The instructions of each dump in DIR, by the label it was dumped under.
std::map<QString, qint64> readCounts(const QString &dir)
{
    static const QRegularExpression trigger(
        u"^desc: Trigger: Client Request: (.+)$"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression totals(
        u"^(?:totals|summary): (\\d+)"_s, QRegularExpression::MultilineOption);
    std::map<QString, qint64> counts;
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch label = trigger.match(text), total = totals.match(text);
        if (label.hasMatch() && total.hasMatch())
            counts[label.captured(1)] = total.captured(1).toLongLong();
    }
    return counts;
}

int judge(const QString &dir)
{
    const Inputs inputs;
    const std::map<QString, qint64> counts = readCounts(dir);
    std::printf("%-18s %14s %14s %8s %6s  %s\n", "pair", "program", "reference", "ratio", "goal", "");
    bool allMet = true;
    for (const Pair &pair : pairs(inputs)) {
        const auto program = counts.find(pair.name + u"/program"_s);
        const auto reference = counts.find(pair.name + u"/reference"_s);
        if (program == counts.end() || reference == counts.end() || reference->second <= 0) {
            std::printf("%-18s no count in %s\n", qPrintable(pair.name), qPrintable(dir));
            allMet = false;
            continue;
        }
        const double ratio = double(program->second) / double(reference->second);
        const bool met = ratio <= pair.goal;
        allMet = allMet && met;
        std::printf("%-18s %14lld %14lld %8.3f %6.2f  %s\n", qPrintable(pair.name), program->second,
            reference->second, ratio, pair.goal, met ? "met" : "NOT MET");
    }
    std::printf(
        "\nInstructions (Ir) of each call alone, counted by callgrind; the page has %lld code units:\n",
        qlonglong(PageUnits));
    for (const Pair &pair : pairs(inputs))
        std::printf("  %-18s %s  beside  %s\n", qPrintable(pair.name), qPrintable(pair.program.what),
            qPrintable(pair.reference.what));
    return allMet ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArrayView(argv[1]) == "--judge")
        return judge(QString::fromLocal8Bit(argv[2]));
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--judge DIR]\n", argv[0]);
        return 2;
    }
    return count();
}
