// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// Cost of the page check MatchWildcard(pageText, "*空气质量指数*") next to a plain substring search
// (QStringView::contains) on the same text in the same run, plus patterns that would make a
// backtracking matcher blow up. After the usual table, a summary prints match time / contains
// time for each text; the aim is at most 1.2.

#include "Unit_Ostrel_StringSearch.h"

#include <QString>
#include <QStringView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr QStringView Phrase = u"空气质量指数";
constexpr QStringView PagePattern = u"*空气质量指数*";

// Text that looks like a search page's visible text: Chinese and ASCII mixed, with words that
// share their first characters with the phrase (空气, 空气质量, 指数) so the search has to look
// closer now and then; no two pieces in a row spell the phrase. With the phrase, its only
// occurrence starts 200 units before the end.
QString pageText(qsizetype size, bool withPhrase)
{
    static constexpr QStringView pieces[] = {
        u"北京市 ",
        u"今日空气",
        u"PM2.5 ",
        u"质量良 ",
        u"<b>AQI</b> ",
        u"指数 ",
        u"实时",
        u"http://",
        u"weather ",
        u"空气湿度 ",
        u"58 μg/m³ ",
        u"首要污染物",
        u"\n",
        u"更新于 10:00 ",
        u"城市排名",
        u"数据",
        u"2014-11-02 ",
        u"空气质量 ",
        u"监测点 ",
        u"优",
        u"指数 123 ",
    };
    constexpr qsizetype pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    QString text;
    text.reserve(size + 16);
    quint32 state = 12345;
    while (text.size() < size) {
        state = state * 1664525u + 1013904223u;
        text += pieces[(state >> 16) % pieceCount];
    }
    text.truncate(size);
    const qsizetype phraseAt = withPhrase ? size - 200 : -1;
    if (withPhrase)
        text.replace(phraseAt, Phrase.size(), Phrase.data(), Phrase.size());
    if (text.indexOf(Phrase) != phraseAt) {
        std::fprintf(stderr, "bench_matcher: filler text went wrong\n");
        std::abort();
    }
    return text;
}

enum class Placement { NearEnd, Absent };

const QString &cachedText(qsizetype size, Placement placement)
{
    static std::map<std::pair<qsizetype, Placement>, QString> texts;
    auto &text = texts[{size, placement}];
    if (text.isEmpty())
        text = pageText(size, placement == Placement::NearEnd);
    return text;
}

void matchPage(benchmark::State &state, qsizetype size, Placement placement)
{
    const QString &text = cachedText(size, placement);
    const bool expected = placement == Placement::NearEnd;
    for (auto _ : state) {
        const bool found = MatchWildcard(text, PagePattern);
        benchmark::DoNotOptimize(found);
        if (found != expected)
            state.SkipWithError("wrong answer");
    }
    state.SetBytesProcessed(state.iterations() * size * qsizetype(sizeof(char16_t)));
}

void containsPage(benchmark::State &state, qsizetype size, Placement placement)
{
    const QString &text = cachedText(size, placement);
    const bool expected = placement == Placement::NearEnd;
    for (auto _ : state) {
        const bool found = QStringView(text).contains(Phrase);
        benchmark::DoNotOptimize(found);
        if (found != expected)
            state.SkipWithError("wrong answer");
    }
    state.SetBytesProcessed(state.iterations() * size * qsizetype(sizeof(char16_t)));
}

// Patterns with many stars or "?" against a long run of one letter: a matcher that retries every
// split would take ages here; this one stays linear or close to it.
void pathological(benchmark::State &state, QStringView pattern, bool expected)
{
    const QString text(100'000, u'a');
    for (auto _ : state) {
        const bool found = MatchWildcard(text, pattern);
        benchmark::DoNotOptimize(found);
        if (found != expected)
            state.SkipWithError("wrong answer");
    }
}

struct Pair
{
    std::string label, match, contains;
};

const std::vector<Pair> pairs = {
    {"50000 units, phrase near end", "match/50000/near_end", "contains/50000/near_end"},
    {"50000 units, phrase absent", "match/50000/absent", "contains/50000/absent"},
    {"5000000 units, phrase near end", "match/5000000/near_end", "contains/5000000/near_end"},
    {"5000000 units, phrase absent", "match/5000000/absent", "contains/5000000/absent"},
};

// The console table as usual, and the best (lowest) time per iteration for each benchmark, in
// nanoseconds, over all repetitions.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> best;

    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit);
            const std::string name = run.run_name.function_name;
            auto it = best.find(name);
            if (it == best.end() || ns < it->second)
                best[name] = ns;
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    static double nanosecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kNanosecond:
            break;
        }
        return 1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (const qsizetype size : {qsizetype(50'000), qsizetype(5'000'000)}) {
        for (const auto &[placement, where] :
            {std::pair(Placement::NearEnd, "near_end"), std::pair(Placement::Absent, "absent")}) {
            const std::string suffix = std::to_string(size) + "/" + where;
            benchmark::RegisterBenchmark(("match/" + suffix).c_str(), matchPage, size, placement);
            benchmark::RegisterBenchmark(("contains/" + suffix).c_str(), containsPage, size, placement);
        }
    }
    benchmark::RegisterBenchmark(
        "pathological/*a*a*a*a*a*b", pathological, QStringView(u"*a*a*a*a*a*b"), false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "pathological/*a*a*a*a*a*b*", pathological, QStringView(u"*a*a*a*a*a*b*"), false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pathological/*a?a?a?a?b*", pathological, QStringView(u"*a?a?a?a?b*"), false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pathological/*a*a*a*a*a*", pathological, QStringView(u"*a*a*a*a*a*"), true)
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMatchWildcard(text, \"*空气质量指数*\") against QStringView::contains (best times, goal "
                "<= 1.20):\n");
    bool anyRatio = false;
    for (const Pair &pair : pairs) {
        const auto match = reporter.best.find(pair.match), contains = reporter.best.find(pair.contains);
        if (match == reporter.best.end() || contains == reporter.best.end())
            continue;
        anyRatio = true;
        const double ratio = match->second / contains->second;
        std::printf("  %-32s match %12.1f ns  contains %12.1f ns  ratio %.3f%s\n", pair.label.c_str(),
            match->second, contains->second, ratio, ratio <= 1.2 ? "" : "  (over the goal)");
    }
    if (!anyRatio)
        std::printf("  (no pair of match/contains benchmarks ran)\n");
    for (const auto &[name, ns] : reporter.best) {
        if (name.rfind("pathological/", 0) == 0)
            std::printf("  %-32s %.3f us on 100000 units of 'a'\n", name.c_str(), ns / 1e3);
    }
    return 0;
}
