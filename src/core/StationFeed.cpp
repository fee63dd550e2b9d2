// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StationFeed.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace StationFeed {

namespace {

using ChinaAqi::Pollutant;

constexpr std::array AllPollutants = {
    Pollutant::PM2_5, Pollutant::PM10, Pollutant::O3, Pollutant::NO2, Pollutant::SO2, Pollutant::CO};

const QTimeZone &chinaTime()
{
    static const QTimeZone zone(8 * 3600);
    return zone;
}

std::optional<double> &slot(ChinaAqi::Concentrations &values, Pollutant pollutant)
{
    switch (pollutant) {
    case Pollutant::PM2_5:
        return values.pm2_5;
    case Pollutant::PM10:
        return values.pm10;
    case Pollutant::O3:
        return values.o3;
    case Pollutant::NO2:
        return values.no2;
    case Pollutant::SO2:
        return values.so2;
    case Pollutant::CO:
        break;
    }
    return values.co;
}

// A value of a row as the reading rules take it: its kind, and a number or a text (UTF-8, in the
// parser's document). Nothing inside an object or an array is read, and a key not there is
// missing.
struct Value
{
    enum class Kind { Missing, Null, Bool, Number, Text, Other };
    Kind kind = Kind::Missing;
    double number = 0;
    bool flag = false;
    std::string_view text;

    // The text as Qt's string; empty for anything that is no text.
    QString string() const
    {
        return kind == Kind::Text ? QString::fromUtf8(text.data(), qsizetype(text.size())) : QString();
    }
};

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

// A number written as text (UTF-16, or ASCII as the feed writes its figures): none for anything
// else. Every marker of a missing value ("", "NA", "/", "—") fails at its first character,
// before any conversion.
template <typename Text> std::optional<double> numberIn(Text text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const char16_t first = text.front().unicode();
    if (!((first >= u'0' && first <= u'9') || first == u'-' || first == u'+' || first == u'.'))
        return std::nullopt;
    // The feed's figures are short decimals ("71", "0.31"): a mantissa below 2^53 divided by a
    // power of ten up to 10^15 is the correctly rounded double, at a small part of the cost of a
    // general conversion. Anything else (an exponent, many digits) takes the general one.
    qint64 mantissa = 0;
    int digits = 0, decimals = -1;
    bool plain = text.size() <= 16;
    for (qsizetype i = (first == u'-' || first == u'+') ? 1 : 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c - u'0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            plain = false;
        }
    }
    if (plain && digits > 0 && digits <= 15) {
        static constexpr double Powers[] = {
            1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double number = double(mantissa) / Powers[qMax(0, decimals)];
        return first == u'-' ? -number : number;
    }
    if constexpr (std::is_same_v<Text, QStringView>) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
    } else {
        // Rare (an exponent, many digits): Qt's reading of the same text as a string.
        const QString utf16 = text.toString();
        return numberIn(QStringView(utf16));
    }
}

// A concentration written as text. Below the detection limit ("<3") counts as half the limit,
// the usual stand-in: left out, it would raise the city's mean, and the limit itself would
// overstate it.
template <typename Text> std::optional<double> concentrationInText(Text text)
{
    const Text view = text.trimmed();
    if (view.startsWith(u'<')) {
        const std::optional<double> limit = numberIn(view.sliced(1));
        return limit && *limit > 0 ? std::optional(*limit / 2) : std::nullopt;
    }
    const std::optional<double> number = numberIn(view);
    return number && *number >= 0 ? number : std::nullopt;
}

// A number as the feed writes one: a JSON number or a string of one; null and every word is none.
std::optional<double> numberIn(const Value &value)
{
    if (value.kind == Value::Kind::Number)
        return std::isfinite(value.number) ? std::optional(value.number) : std::nullopt;
    if (value.kind != Value::Kind::Text)
        return std::nullopt;
    // ASCII, as the feed writes its figures, is read where it is; other text as Qt's string.
    if (isAscii(value.text))
        return numberIn(QLatin1StringView(value.text.data(), qsizetype(value.text.size())));
    const QString text = value.string();
    return numberIn(QStringView(text));
}

// A concentration: none for a missing or negative one.
std::optional<double> concentrationIn(const Value &value)
{
    if (value.kind != Value::Kind::Text) {
        const std::optional<double> number = numberIn(value);
        return number && *number >= 0 ? number : std::nullopt;
    }
    if (isAscii(value.text))
        return concentrationInText(QLatin1StringView(value.text.data(), qsizetype(value.text.size())));
    const QString text = value.string();
    return concentrationInText(QStringView(text));
}

// Hours this century only: anything else is not a time of this feed.
std::optional<qint64> ofThisCentury(qint64 ms)
{
    constexpr qint64 Year2000 = 946'684'800'000, Year2100 = 4'102'444'800'000;
    return ms < Year2000 || ms > Year2100 ? std::nullopt : std::optional(ms);
}

// "/Date(1775059200000)/" (milliseconds since 1970 UTC; an offset after them changes nothing),
// or the milliseconds as a number; none for any other value or a time not of this century.
std::optional<qint64> msOfTimePoint(const Value &value)
{
    std::optional<qint64> ms;
    if (value.kind == Value::Kind::Number) {
        if (std::isfinite(value.number))
            ms = qint64(value.number);
    } else if (value.kind == Value::Kind::Text) {
        const QString text = value.string();
        QStringView date = QStringView(text).trimmed();
        if (date.startsWith(u"/Date(") && date.endsWith(u")/")) {
            date = date.sliced(6, date.size() - 8);
            // An offset after the milliseconds ("+0800") is only how the writer's clock was set.
            const qsizetype offset =
                date.lastIndexOf(u'+') > 0 ? date.lastIndexOf(u'+') : date.lastIndexOf(u'-');
            if (offset > 0 && date.size() - offset == 5)
                date.truncate(offset);
            bool ok = false;
            const qint64 number = date.toLongLong(&ok);
            if (ok)
                ms = number;
        }
    }
    return ms ? ofThisCentury(*ms) : std::nullopt;
}

// "2026年04月02日 01时", in China time; "24时" is the next day's 00:00.
std::optional<qint64> msOfTimePointStr(const Value &value)
{
    static const QRegularExpression words(u"^\\s*(\\d{4})年(\\d{1,2})月(\\d{1,2})日\\s*(\\d{1,2})时\\s*$"_s);
    const QRegularExpressionMatch match = words.match(value.string());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int hour = match.captured(4).toInt();
    if (!date.isValid() || hour > 24)
        return std::nullopt;
    return ofThisCentury(QDateTime(date, QTime(0, 0), chinaTime()).addSecs(hour * 3600).toMSecsSinceEpoch());
}

bool isPublished(const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Missing:
    case Value::Kind::Null:
        return true; // a feed without the key publishes what it gives
    case Value::Kind::Bool:
        return value.flag;
    case Value::Kind::Number:
        return value.number != 0;
    case Value::Kind::Text:
    case Value::Kind::Other:
        break;
    }
    const QString text = value.string().trimmed();
    return text.compare(u"false"_s, Qt::CaseInsensitive) != 0 && text != u"0"_s;
}

std::optional<double> coordinateIn(const Value &value, double limit)
{
    const std::optional<double> number = numberIn(value);
    return number && std::abs(*number) <= limit ? number : std::nullopt;
}

struct Row
{
    Station station;
    qint64 hour = 0; // ms since 1970 UTC
};

// The keys of a row that the program reads; a row has some thirty.
enum class Key {
    Area,
    IsPublish,
    TimePoint,
    TimePointStr,
    PM2_5,
    PM10,
    O3,
    NO2,
    SO2,
    CO,
    Latitude,
    Longitude
};
constexpr size_t KeyCount = size_t(Key::Longitude) + 1;

// The key a field's name is, if the program reads it. Its length first: a row has some thirty
// names, most of them read by nobody, and two thousand rows.
std::optional<Key> keyNamed(std::string_view name)
{
    const auto either = [&name](
                            std::string_view a, Key ka, std::string_view b, Key kb) -> std::optional<Key> {
        if (name == a)
            return ka;
        if (name == b)
            return kb;
        return std::nullopt;
    };
    switch (name.size()) {
    case 2:
        return either("O3", Key::O3, "CO", Key::CO);
    case 3:
        return either("NO2", Key::NO2, "SO2", Key::SO2);
    case 4:
        return either("Area", Key::Area, "PM10", Key::PM10);
    case 5:
        return name == "PM2_5" ? std::optional(Key::PM2_5) : std::nullopt;
    case 8:
        return name == "Latitude" ? std::optional(Key::Latitude) : std::nullopt;
    case 9:
        if (name == "IsPublish")
            return Key::IsPublish;
        return either("TimePoint", Key::TimePoint, "Longitude", Key::Longitude);
    case 12:
        return name == "TimePointStr" ? std::optional(Key::TimePointStr) : std::nullopt;
    default:
        return std::nullopt;
    }
}

Value valueOf(simdjson::dom::element element)
{
    Value value;
    // Each accessor asks for the type the element has: none of them can fail.
    switch (element.type()) {
    case simdjson::dom::element_type::INT64:
        value.kind = Value::Kind::Number;
        value.number = double(element.get_int64().value_unsafe());
        break;
    case simdjson::dom::element_type::UINT64:
        value.kind = Value::Kind::Number;
        value.number = double(element.get_uint64().value_unsafe());
        break;
    case simdjson::dom::element_type::DOUBLE:
        value.kind = Value::Kind::Number;
        value.number = element.get_double().value_unsafe();
        break;
    case simdjson::dom::element_type::STRING:
        value.kind = Value::Kind::Text;
        value.text = element.get_string().value_unsafe();
        break;
    case simdjson::dom::element_type::BOOL:
        value.kind = Value::Kind::Bool;
        value.flag = element.get_bool().value_unsafe();
        break;
    case simdjson::dom::element_type::NULL_VALUE:
        value.kind = Value::Kind::Null;
        break;
    case simdjson::dom::element_type::OBJECT:
    case simdjson::dom::element_type::ARRAY:
        value.kind = Value::Kind::Other;
        break;
    }
    return value;
}

// A row's values by key, its fields walked once; a key given twice counts with its last value.
struct Fields
{
    std::array<Value, KeyCount> values;

    explicit Fields(simdjson::dom::object object)
    {
        for (const simdjson::dom::key_value_pair field : object)
            if (const std::optional<Key> key = keyNamed(field.key))
                values[size_t(*key)] = valueOf(field.value);
    }
    const Value &operator[](Key key) const { return values[size_t(key)]; }
};

// One row, or none when it is no published station of a known hour.
std::optional<Row> rowOf(const Fields &fields)
{
    Row row;
    row.station.area = fields[Key::Area].string().trimmed();
    if (row.station.area.isEmpty() || !isPublished(fields[Key::IsPublish]))
        return std::nullopt;
    std::optional<qint64> hour = msOfTimePoint(fields[Key::TimePoint]);
    if (!hour)
        hour = msOfTimePointStr(fields[Key::TimePointStr]);
    if (!hour)
        return std::nullopt;
    row.hour = *hour;
    ChinaAqi::Concentrations &values = row.station.values;
    values.pm2_5 = concentrationIn(fields[Key::PM2_5]);
    values.pm10 = concentrationIn(fields[Key::PM10]);
    values.o3 = concentrationIn(fields[Key::O3]);
    values.no2 = concentrationIn(fields[Key::NO2]);
    values.so2 = concentrationIn(fields[Key::SO2]);
    values.co = concentrationIn(fields[Key::CO]);
    row.station.latitude = coordinateIn(fields[Key::Latitude], 90);
    row.station.longitude = coordinateIn(fields[Key::Longitude], 180);
    if (!row.station.latitude || !row.station.longitude)
        row.station.latitude = row.station.longitude = std::nullopt;
    return row;
}

QStringView withoutShi(QStringView name)
{
    return name.size() > 1 && name.endsWith(u'市') ? name.chopped(1) : name;
}

// The figure of the stations given, each pollutant's mean over those that give it.
Answer figureOf(const QList<const Station *> &stations, const QDateTime &hour, std::optional<int> withinKm)
{
    std::array<double, AllPollutants.size()> sums{};
    std::array<int, AllPollutants.size()> counts{};
    Figure figure;
    for (const Station *station : stations) {
        bool gave = false;
        for (size_t i = 0; i < AllPollutants.size(); ++i) {
            if (const std::optional<double> value = ChinaAqi::valueOf(station->values, AllPollutants[i])) {
                sums[i] += *value;
                ++counts[i];
                gave = true;
            }
        }
        figure.stations += gave ? 1 : 0;
    }
    for (size_t i = 0; i < AllPollutants.size(); ++i)
        if (counts[i] > 0)
            slot(figure.means, AllPollutants[i]) = sums[i] / counts[i];
    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(figure.means);
    if (figure.stations == 0 || !index)
        return {Match::NoValues, std::nullopt};
    figure.index = *index;
    figure.withinKm = withinKm;
    figure.hour = hour;
    return {Match::Found, figure};
}

// A concentration as the line shows it: as the index is reckoned from it, whole µg/m³ and CO's
// mg/m³ to a tenth.
QString shown(double value, Pollutant pollutant)
{
    const int decimals = pollutant == Pollutant::CO ? 1 : 0;
    return QLocale::c().toString(ChinaAqi::rounded(pollutant, value).value_or(value), 'f', decimals);
}

} // namespace

std::variant<Feed, Fault> read(QByteArrayView json)
{
    if (json.size() > MaxBytes)
        return Fault{u"超过 4 MiB"_s};
    if (json.startsWith("\xEF\xBB\xBF"))
        json = json.sliced(3);
    const QByteArrayView start = json.trimmed();
    if (start.startsWith('<'))
        return Fault{u"平台返回了网页，不是数据"_s};
    // simdjson reads the whole text, checking it as strictly as the JSON standard asks (UTF-8
    // included), at several times the speed of a tree of QJsonValues: the feed is a megabyte.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    // An empty text may have no bytes behind it at all, which simdjson must not be handed.
    if (json.isEmpty() || parser.parse(json.data(), size_t(json.size())).get(document) != simdjson::SUCCESS)
        return Fault{u"不是 JSON"_s};
    simdjson::dom::array rows;
    if (document.get_array().get(rows) != simdjson::SUCCESS)
        return Fault{u"不是站点列表"_s};
    if (rows.size() > size_t(MaxRows))
        return Fault{u"超过 %1 个站点"_s.arg(MaxRows)};
    if (rows.size() == 0)
        return Fault{u"站点列表是空的"_s};

    QList<Row> read;
    read.reserve(qsizetype(rows.size()));
    qint64 newest = std::numeric_limits<qint64>::min();
    for (const simdjson::dom::element value : rows) {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return Fault{u"不是站点列表"_s};
        std::optional<Row> row = rowOf(Fields(object));
        if (!row)
            continue;
        newest = std::max(newest, row->hour);
        read.append(std::move(*row));
    }
    if (read.isEmpty())
        return Fault{u"没有带时间的发布站点"_s};
    Feed feed;
    feed.hour = QDateTime::fromMSecsSinceEpoch(newest, chinaTime());
    feed.stations.reserve(read.size());
    // A station still on an earlier hour has not reported this one.
    for (Row &row : read)
        if (row.hour == newest)
            feed.stations.append(std::move(row.station));
    return feed;
}

bool isStale(const Feed &feed, const QDateTime &now)
{
    return feed.hour.isValid() && feed.hour.msecsTo(now) > std::chrono::milliseconds(StaleAfter).count();
}

Answer forCity(const Feed &feed, const QString &city)
{
    const QStringView wanted = withoutShi(city);
    QList<const Station *> stations;
    for (const Station &station : feed.stations)
        if (!wanted.isEmpty() && withoutShi(station.area) == wanted)
            stations.append(&station);
    if (stations.isEmpty())
        return {Match::NotListed, std::nullopt};
    return figureOf(stations, feed.hour, std::nullopt);
}

Answer near(const Feed &feed, double latitude, double longitude)
{
    QList<const Station *> stations;
    double farthest = 0;
    for (const Station &station : feed.stations) {
        if (!station.latitude)
            continue;
        const double distance = distanceKm(latitude, longitude, *station.latitude, *station.longitude);
        if (distance > NearbyKm)
            continue;
        stations.append(&station);
        farthest = std::max(farthest, distance);
    }
    if (stations.isEmpty())
        return {Match::NotListed, std::nullopt};
    return figureOf(stations, feed.hour, qMax(1, int(std::ceil(farthest))));
}

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    // The haversine formula on the Earth's mean radius.
    constexpr double EarthRadiusKm = 6371.0088;
    constexpr double Radians = 3.14159265358979323846 / 180;
    const double dLatitude = (latitude2 - latitude1) * Radians;
    const double dLongitude = (longitude2 - longitude1) * Radians;
    const double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
        std::cos(latitude1 * Radians) * std::cos(latitude2 * Radians) * std::sin(dLongitude / 2) *
            std::sin(dLongitude / 2);
    return 2 * EarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

QString category(int aqi)
{
    if (aqi <= 50)
        return u"优"_s;
    if (aqi <= 100)
        return u"良"_s;
    if (aqi <= 150)
        return u"轻度污染"_s;
    if (aqi <= 200)
        return u"中度污染"_s;
    if (aqi <= 300)
        return u"重度污染"_s;
    return u"严重污染"_s;
}

QString readingLine(const QString &city, const Figure &figure)
{
    const ChinaAqi::Index &index = figure.index;
    QString line = city + u"空气质量指数：%1 %2"_s.arg(index.aqi).arg(category(index.aqi));
    QStringList primary;
    for (const Pollutant pollutant : index.primary)
        primary.append(ChinaAqi::name(pollutant));
    if (!primary.isEmpty())
        line += u" 首要污染物 "_s + primary.join(u'、');
    // The particles, as the search page gives them, and a primary pollutant of another kind.
    QList<Pollutant> listed{Pollutant::PM2_5, Pollutant::PM10};
    for (const Pollutant pollutant : index.primary)
        if (!listed.contains(pollutant))
            listed.append(pollutant);
    for (const Pollutant pollutant : std::as_const(listed))
        if (const std::optional<double> value = ChinaAqi::valueOf(figure.means, pollutant))
            line += u" %1：%2"_s.arg(ChinaAqi::name(pollutant), shown(*value, pollutant));
    const QString hour = figure.hour.toString(u"HH:mm"_s);
    if (figure.withinKm)
        line +=
            u"（国控站点 %1 个，%2 km 内均值，%3）"_s.arg(figure.stations).arg(*figure.withinKm).arg(hour);
    else
        line += u"（国控站点 %1 个均值，%2）"_s.arg(figure.stations).arg(hour);
    return line;
}

} // namespace StationFeed
