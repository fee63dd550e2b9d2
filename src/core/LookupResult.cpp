// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupResult.h"

#include "AirQualityPassage.h"
#include "ResultLines.h"

using namespace Qt::StringLiterals;

namespace {

// Chromium's net error numbers (net/base/net_error_list.h) that the user can tell apart.
namespace NetError {
constexpr int TimedOut = -7;
constexpr int ConnectionClosed = -100;
constexpr int ConnectionReset = -101;
constexpr int ConnectionRefused = -102;
constexpr int ConnectionAborted = -103;
constexpr int ConnectionFailed = -104;
constexpr int NameNotResolved = -105;
constexpr int InternetDisconnected = -106;
constexpr int AddressUnreachable = -109;
constexpr int ConnectionTimedOut = -118;
constexpr int NameResolutionFailed = -137;
constexpr int FirstCertificateError = -299; // -200 to -299: certificate errors
constexpr int LastCertificateError = -200;
constexpr int UnsafePort = -312;
constexpr int EmptyResponse = -324;
} // namespace NetError

// The host as the user writes it: an IPv6 address in brackets, so that its port stands apart.
QString hostOf(const QUrl &address)
{
    const QString host = address.host().contains(u':') ? u"[%1]"_s.arg(address.host()) : address.host();
    return address.port() < 0 ? host : u"%1:%2"_s.arg(host).arg(address.port());
}

} // namespace

QString LookupResult::levelWords(const AirQualityLevel::Level &level)
{
    return u"%1级 %2"_s.arg(level.grade).arg(level.name);
}

QString LookupResult::readingMessage(const QString &city, qint64 index, const AirQualityLevel::Level &level)
{
    // One arg() call: a city typed with "%2" in it stays as typed.
    return u"%1：%2，%3。%4。"_s.arg(
        city, QString::number(index), levelWords(level), level.advice.toString());
}

QString LookupResult::loadingMessage(QStringView city)
{
    return u"正在查询%1…"_s.arg(city);
}

QString LookupResult::outcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Reading:
        return u"reading"_s;
    case Outcome::NoReading:
        return u"no-reading"_s;
    case Outcome::NoFigure:
        return u"no-figure"_s;
    case Outcome::HttpError:
        return u"http-error"_s;
    case Outcome::Unreachable:
        return u"unreachable"_s;
    case Outcome::TimedOut:
        return u"timeout"_s;
    case Outcome::Blocked:
        return u"blocked"_s;
    }
    return {};
}

QString LookupResult::unreachableMessage(const NavigationEnd::Error &error, const QString &host)
{
    using Domain = NavigationEnd::Error::Domain;
    const int code = error.code;
    if (error.domain == Domain::Certificate ||
        (code >= NetError::FirstCertificateError && code <= NetError::LastCertificateError))
        return u"搜索网站 %1 的证书有问题，已停止连接。"_s.arg(host);
    switch (code) {
    case NetError::NameNotResolved:
    case NetError::NameResolutionFailed:
        return u"找不到搜索网站 %1（域名无法解析）。"_s.arg(host);
    case NetError::ConnectionRefused:
        return u"搜索网站 %1 拒绝了连接。"_s.arg(host);
    case NetError::ConnectionClosed:
    case NetError::ConnectionReset:
    case NetError::ConnectionAborted:
    case NetError::EmptyResponse:
        return u"与搜索网站 %1 的连接中断了。"_s.arg(host);
    case NetError::TimedOut:
    case NetError::ConnectionTimedOut:
        return u"连接搜索网站 %1 超时。"_s.arg(host);
    case NetError::InternetDisconnected:
    case NetError::AddressUnreachable:
    case NetError::ConnectionFailed:
        return u"无法连接搜索网站 %1，请检查网络。"_s.arg(host);
    case NetError::UnsafePort:
        // A port the command line refuses already; a configured host can still carry one.
        return u"搜索网站 %1 的端口留给其他协议，浏览器引擎拒绝访问。"_s.arg(host);
    case 0:
        return u"搜索网站 %1 没有返回页面。"_s.arg(host);
    default:
        return u"无法打开搜索网站 %1 的页面（错误 %2）。"_s.arg(host).arg(code);
    }
}

QString LookupResult::sourceWord(Source source)
{
    switch (source) {
    case Source::SearchPage:
        break;
    case Source::OpenMeteo:
        return u"open-meteo"_s;
    case Source::Stations:
        return u"stations"_s;
    }
    return u"search"_s;
}

QString LookupResult::searchReasonWords(const LookupResult &search)
{
    switch (search.outcome) {
    case Outcome::Reading:
        break;
    case Outcome::NoReading:
        return u"搜索结果中没有读数"_s;
    case Outcome::NoFigure:
        return u"搜索结果中的指数没有数值"_s;
    case Outcome::HttpError:
        return u"搜索网站返回错误 %1"_s.arg(search.httpStatus);
    case Outcome::Unreachable:
        return u"无法打开搜索网站"_s;
    case Outcome::TimedOut:
        return u"搜索网站超时"_s;
    case Outcome::Blocked:
        return u"搜索网站要求人机验证"_s;
    }
    return {};
}

QString LookupResult::modelReadingMessage(const LookupResult &reading, const QString &reason)
{
    if (!reading.index || !reading.level)
        return reading.message;
    // The index and its level, then in brief where they came from and why, then the advice, as a
    // page's reading has it. With a reason the source is named by the reading's own line
    // ("Open-Meteo 模型估算，12:00", "国控站点 12 个均值，14:00").
    QString source = reason.isEmpty() ? u"Open-Meteo 模型估算"_s : u"模型估算；"_s + reason;
    if (reading.source == Source::Stations) {
        const QString stations = reading.withinKm
            ? u"国控站点 %1 个，%2 km 内均值"_s.arg(reading.stations.value_or(0)).arg(*reading.withinKm)
            : u"国控站点 %1 个均值"_s.arg(reading.stations.value_or(0));
        source = reason.isEmpty() ? stations : u"国控站点；"_s + reason;
    }
    return u"%1：%2，%3（%4）。%5。"_s.arg(reading.city, QString::number(*reading.index),
        levelWords(*reading.level), source, reading.level->advice.toString());
}

LookupResult LookupResult::withSecondSource(const LookupResult &search, const LookupResult &second)
{
    if (second.outcome != Outcome::Reading) {
        LookupResult result = search;
        result.secondSourceMessage = second.message;
        result.unread = second.unread;
        return result;
    }
    LookupResult result = second;
    result.searchLine = search.line;
    result.searchAddress = search.searchAddress;
    result.searchOutcome = search.outcome;
    result.searchMessage = search.message;
    result.searchReason = searchReasonWords(search);
    result.message = modelReadingMessage(result, result.searchReason);
    return result;
}

LookupResult LookupResult::evaluate(const QString &city, const NavigationEnd &end)
{
    LookupResult result;
    result.city = city;
    // A document read as it stood at the time limit still gives its reading.
    const bool document =
        end.kind == NavigationEnd::Kind::Document || end.kind == NavigationEnd::Kind::TimedOut;
    const QString passage = document ? AirQualityPassage::cut(end.bodyText) : QString();
    if (!passage.isEmpty()) {
        result.line = ResultLines::normalizedBreaks(QString(city + passage));
        result.index = AirQualityLevel::indexIn(passage);
        if (result.index) {
            result.outcome = Outcome::Reading;
            result.level = &AirQualityLevel::forIndex(*result.index);
            result.message = readingMessage(city, *result.index, *result.level);
        } else {
            // "空气质量指数：暂无": the line is the page's, but the other sources are asked as for
            // a page without a reading.
            result.outcome = Outcome::NoFigure;
            result.message = u"搜索结果中%1的空气质量指数没有数值。"_s.arg(city);
        }
        return result;
    }

    const bool httpError = end.httpStatus >= 400 ||
        (end.error.domain == NavigationEnd::Error::Domain::HttpStatus && end.error.code >= 400);
    if (end.kind == NavigationEnd::Kind::Blocked) {
        result.outcome = Outcome::Blocked;
        result.message = u"搜索网站要求人机验证，没有给出%1的结果。"_s.arg(city);
    } else if (end.kind == NavigationEnd::Kind::TimedOut) {
        result.outcome = Outcome::TimedOut;
        const auto seconds = (end.timeLimit.count() + 500) / 1000;
        result.message = u"查询超时（%1 秒）。"_s.arg(seconds);
    } else if (httpError) {
        result.outcome = Outcome::HttpError;
        result.httpStatus = end.httpStatus >= 400 ? end.httpStatus : end.error.code;
        result.message = u"搜索网站返回错误 %1，没有给出%2的结果。"_s.arg(result.httpStatus).arg(city);
    } else if (end.kind == NavigationEnd::Kind::Failed ||
        end.error.domain != NavigationEnd::Error::Domain::None) {
        result.outcome = Outcome::Unreachable;
        result.message = unreachableMessage(end.error, hostOf(end.address));
    } else {
        result.outcome = Outcome::NoReading;
        result.message = u"没有在搜索结果中找到%1的空气质量指数。"_s.arg(city);
    }
    return result;
}
