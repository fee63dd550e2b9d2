// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupResult.h"

#include "AirQualityPassage.h"
#include "ChromiumNetError.h"
#include "HostText.h"
#include "OpenMeteoCredit.h"
#include "ResultLines.h"
#include "Sentences.h"

using namespace Qt::StringLiterals;

namespace NetError = ChromiumNetError;

// Turns the way a lookup ended into one LookupResult: the outcome, the figure with its level if
// there is one, and the sentence for the user. evaluate() judges the end of the search page's
// navigation. withSecondSource() then merges that with another source's answer: a reading there
// takes over and keeps the search page's failure as its reason, while a failure there is only
// added to the search page's result. The sentences themselves come from Sentences; the code here
// picks which one fits.
QString LookupResult::levelWords(const AirQualityLevel::Level &level)
{
    return Sentences::levelWords(level.grade, level.name);
}

QString LookupResult::readingMessage(const QString &city, qint64 index, const AirQualityLevel::Level &level)
{
    return Sentences::reading(city, index, levelWords(level), level.advice);
}

QString LookupResult::loadingMessage(QStringView city)
{
    return Sentences::loading(city);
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
    // Reached only by a value with no case above; it gives an empty word.
    return {};
}

QString LookupResult::unreachableMessage(const NavigationEnd::Error &error, const QString &host)
{
    using Domain = NavigationEnd::Error::Domain;
    const int code = error.code;
    // A certificate failure is known by its domain or by its number. The numbers are negative, so
    // "first" is the lower bound: -202 lies within -299 to -200, -105 does not. Tested before the
    // switch, which has no cases for these numbers.
    if (error.domain == Domain::Certificate ||
        (code >= NetError::FirstCertificateError && code <= NetError::LastCertificateError))
        return Sentences::searchCertificate(host);
    switch (code) {
    case NetError::NameNotResolved:
    case NetError::NameResolutionFailed:
        return Sentences::searchNameNotResolved(host);
    case NetError::ConnectionRefused:
        return Sentences::searchRefused(host);
    case NetError::ConnectionClosed:
    case NetError::ConnectionReset:
    case NetError::ConnectionAborted:
    case NetError::EmptyResponse:
        return Sentences::searchConnectionClosed(host);
    case NetError::TimedOut:
    case NetError::ConnectionTimedOut:
        return Sentences::searchConnectionTimedOut(host);
    case NetError::InternetDisconnected:
    case NetError::AddressUnreachable:
    case NetError::ConnectionFailed:
        return Sentences::searchOffline(host);
    case NetError::UnsafePort:
        // A port the command line refuses already; a configured host can still carry one.
        return Sentences::searchUnsafePort(host);
    // The navigation failed without an error number.
    case 0:
        return Sentences::searchNoPage(host);
    // Numbers without a case of their own are shown as they are; -310, too many redirects, ends up
    // here.
    default:
        return Sentences::searchOtherError(host, code);
    }
}

QString LookupResult::sourceWord(Source source)
{
    switch (source) {
    case Source::SearchPage:
        // The search page shares the return below the switch with any value not listed.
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
    // A reading needs no excuse: the empty string returned for it is what modelReadingMessage()
    // takes as "no reason".
    case Outcome::Reading:
        break;
    case Outcome::NoReading:
        return Sentences::searchNoReadingReason();
    case Outcome::NoFigure:
        return Sentences::searchNoFigureReason();
    case Outcome::HttpError:
        return Sentences::searchHttpErrorReason(search.httpStatus);
    case Outcome::Unreachable:
        return Sentences::searchUnreachableReason();
    case Outcome::TimedOut:
        return Sentences::searchTimedOutReason();
    case Outcome::Blocked:
        return Sentences::searchBlockedReason();
    }
    return {};
}

QString LookupResult::modelReadingMessage(const LookupResult &reading, const QString &reason)
{
    // Both are dereferenced below; a result that lacks either keeps the message it came with.
    if (!reading.index || !reading.level)
        return reading.message;
    // The index and its level, then in brief where they came from and why, then the advice, as a
    // page's reading has it. With a reason the source is named by the reading's own line
    // ("Open-Meteo 模型估算，12:00", "国控站点 12 个均值，14:00").
    QString source = reason.isEmpty() ? OpenMeteoCredit::estimate()
                                      : Sentences::estimateWithReason(OpenMeteoCredit::Estimate, reason);
    // The Open-Meteo wording above is the default, and a station reading replaces it.
    if (reading.source == Source::Stations) {
        // The radius is named only when the reading has one; a missing station count is written as
        // 0.
        const QString stations = reading.withinKm
            ? Sentences::stationsMeanWithin(reading.stations.value_or(0), *reading.withinKm)
            : Sentences::stationsMean(reading.stations.value_or(0));
        source = reason.isEmpty() ? stations : Sentences::stationsWithReason(reason);
    }
    return Sentences::modelReading(
        reading.city, *reading.index, levelWords(*reading.level), source, reading.level->advice);
}

LookupResult LookupResult::withSecondSource(const LookupResult &search, const LookupResult &second)
{
    // The search page's outcome and message stand when both sources fail: a timeout followed by an
    // unreachable second source is still reported as a timeout, with the second failure beside it.
    if (second.outcome != Outcome::Reading) {
        LookupResult result = search;
        result.secondSourceMessage = second.message;
        result.unread = second.unread;
        return result;
    }
    LookupResult result = second;
    // The search page's own findings move to the search fields, because the main ones now hold the
    // second source's reading. After a page with "暂无" its line is still kept here.
    result.searchLine = search.line;
    result.searchAddress = search.searchAddress;
    result.searchOutcome = search.outcome;
    result.searchMessage = search.message;
    result.searchReason = searchReasonWords(search);
    // Built last, since it needs the reason set just above, and replaces the sentence the second
    // source came with.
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
    // A navigation that failed or was blocked gives no passage, whatever body text came with it.
    const QString passage = document ? AirQualityPassage::cut(end.bodyText) : QString();
    // Looked at before the HTTP status and the time limit: an error page with status 404 that
    // carries a reading still counts as a reading.
    if (!passage.isEmpty()) {
        result.line = ResultLines::normalizedBreaks(QString(city + passage));
        // Searched for in the passage alone, not in the line, so that digits in the city's name
        // cannot be taken for the figure.
        result.index = AirQualityLevel::indexIn(passage);
        if (result.index) {
            result.outcome = Outcome::Reading;
            // A pointer to the object forIndex() refers to, not a copy: that object must outlive
            // the result and its copies.
            result.level = &AirQualityLevel::forIndex(*result.index);
            result.message = readingMessage(city, *result.index, *result.level);
        } else {
            // "空气质量指数：暂无": the line is the page's, but the other sources are asked as for
            // a page without a reading.
            result.outcome = Outcome::NoFigure;
            result.message = Sentences::searchNoFigure(city);
        }
        return result;
    }

    // The status may come as the page's own or as the code of an HTTP error; either one from 400
    // up counts.
    const bool httpError = end.httpStatus >= 400 ||
        (end.error.domain == NavigationEnd::Error::Domain::HttpStatus && end.error.code >= 400);
    // The order decides when several signs meet. A blocked page with status 403 stays Blocked, and
    // a failure that carries an HTTP status is reported as HttpError, which the later test for any
    // error would otherwise turn into Unreachable.
    if (end.kind == NavigationEnd::Kind::Blocked) {
        result.outcome = Outcome::Blocked;
        result.message = Sentences::searchBlocked(city);
    } else if (end.kind == NavigationEnd::Kind::TimedOut) {
        result.outcome = Outcome::TimedOut;
        // Milliseconds to the nearest second: 1499 gives 1, 1500 gives 2.
        const auto seconds = (end.timeLimit.count() + 500) / 1000;
        result.message = Sentences::searchTimedOut(seconds);
    } else if (httpError) {
        result.outcome = Outcome::HttpError;
        // Picks the value that passed the test above: with httpStatus 0 and an error code of 503,
        // it is 503.
        result.httpStatus = end.httpStatus >= 400 ? end.httpStatus : end.error.code;
        result.message = Sentences::searchHttpError(result.httpStatus, city);
    } else if (end.kind == NavigationEnd::Kind::Failed ||
        end.error.domain != NavigationEnd::Error::Domain::None) {
        // Also reached by an end of another kind that still carries an error.
        result.outcome = Outcome::Unreachable;
        result.message = unreachableMessage(end.error, HostText::of(end.address));
    } else {
        // The page came without an error but held no air-quality passage.
        result.outcome = Outcome::NoReading;
        result.message = Sentences::searchNoReading(city);
    }
    return result;
}
