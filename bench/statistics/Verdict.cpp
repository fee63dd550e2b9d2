// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Verdict.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// P(U < u) for every u, U the Mann–Whitney statistic of samples of m and n figures drawn from
// one distribution: counts of the arrangements of m x's and n y's with each U, by the recurrence
// f(i, j, u) = f(i - 1, j, u - j) + f(i, j - 1, u) (the last figure is an x or a y).
std::vector<double> lowerTail(int m, int n)
{
    const int most = m * n;
    // counts[j][u] for the current i.
    std::vector<std::vector<double>> counts(n + 1, std::vector<double>(most + 1, 0));
    for (int j = 0; j <= n; ++j)
        counts[j][0] = 1; // no x: U is 0
    for (int i = 1; i <= m; ++i) {
        std::vector<std::vector<double>> next(n + 1, std::vector<double>(most + 1, 0));
        next[0][0] = 1; // no y: U is 0
        for (int j = 1; j <= n; ++j)
            for (int u = 0; u <= i * j; ++u)
                next[j][u] = (u >= j ? counts[j][u - j] : 0) + next[j - 1][u];
        counts.swap(next);
    }
    double total = 0;
    for (const double c : counts[n])
        total += c;
    std::vector<double> below(most + 2, 0);
    for (int u = 0; u <= most; ++u)
        below[u + 1] = below[u] + counts[n][u] / total;
    return below;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int Verdict::intervalRank(int m, int n, double confidence)
{
    if (m <= 0 || n <= 0)
        return 0;
    const double tail = (1 - confidence) / 2;
    const std::vector<double> below = lowerTail(m, n);
    // The largest k with P(U < k) <= tail: [D(k), D(mn + 1 - k)] then covers with at least the
    // confidence asked.
    int k = 0;
    while (k + 1 <= m * n && below[k + 1] <= tail)
        ++k;
    return k;
}

Verdict::Ratio Verdict::ratio(const QList<double> &program, const QList<double> &reference, double confidence)
{
    const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    if (program.isEmpty() || reference.isEmpty() || !std::all_of(program.begin(), program.end(), positive) ||
        !std::all_of(reference.begin(), reference.end(), positive))
        return {};
    std::vector<double> differences;
    differences.reserve(size_t(program.size() * reference.size()));
    for (const double x : program)
        for (const double y : reference)
            differences.push_back(std::log(x) - std::log(y));
    Ratio r;
    r.estimate = std::exp(median(differences));
    const int k = intervalRank(int(program.size()), int(reference.size()), confidence);
    if (k > 0) {
        std::sort(differences.begin(), differences.end());
        r.low = std::exp(differences[size_t(k - 1)]);
        r.high = std::exp(differences[differences.size() - size_t(k)]);
    }
    return r;
}

Verdict::Outcome Verdict::judge(const Ratio &ratio, double limit)
{
    if (std::isnan(ratio.estimate))
        return Outcome::Undecided;
    if (ratio.high <= limit)
        return Outcome::Met;
    if (ratio.low > limit)
        return Outcome::NotMet;
    return Outcome::Undecided;
}

QString Verdict::name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Met:
        return u"met"_s;
    case Outcome::NotMet:
        return u"NOT MET"_s;
    case Outcome::Undecided:
        break;
    }
    return u"undecided"_s;
}

QString Verdict::text(const Ratio &ratio)
{
    if (std::isnan(ratio.estimate))
        return u"?"_s;
    const QString estimate = QString::number(ratio.estimate, 'f', 2) + u'x';
    if (std::isinf(ratio.high))
        return estimate + u" [too few for an interval]"_s;
    return u"%1 [%2, %3]"_s.arg(
        estimate, QString::number(ratio.low, 'f', 2), QString::number(ratio.high, 'f', 2));
}
