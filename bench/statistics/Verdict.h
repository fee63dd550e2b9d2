// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QString>
#include <QtNumeric>

// Whether a run shows that the program meets a goal "program / reference <= limit", from one
// figure per process of each (a process's median time, its CPU time per lookup, its peak
// memory). One process of the same program can differ from the next by far more than the goal's
// margin on a shared machine, so a ratio of two medians decides by chance; the interval says how
// far the true ratio may be from the figure.
//
// The ratio is estimated on a log scale with Hodges–Lehmann: the median of the ratios of every
// program figure to every reference figure. Its interval comes from the exact distribution of
// the Mann–Whitney U statistic: the k-th smallest and k-th largest of those ratios, k chosen so
// that the interval covers the true ratio with at least the confidence asked. Neither assumes a
// normal distribution, and one slow process moves neither by more than one rank.
namespace Verdict {

enum class Outcome {
    Met, // the whole interval is at or below the goal
    NotMet, // the whole interval is above it
    Undecided, // the goal lies inside the interval: more processes are needed to tell
};

struct Ratio
{
    double estimate = qQNaN();
    // The interval; 0 and infinity when the samples are too small to give one at the confidence
    // asked (fewer than four figures on each side for 95 %).
    double low = 0;
    double high = qInf();
};

// The rank k (from 1) of the interval's ends among the m * n pairwise differences; 0 when even
// the extreme differences cannot be trusted at this confidence.
int intervalRank(int m, int n, double confidence = 0.95);

// `program` and `reference` hold positive figures; anything else gives no estimate.
Ratio ratio(const QList<double> &program, const QList<double> &reference, double confidence = 0.95);

Outcome judge(const Ratio &ratio, double limit);

// "met", "NOT MET", "undecided"
QString name(Outcome outcome);
// "1.09x [1.02, 1.16]"; "1.09x [too few for an interval]"
QString text(const Ratio &ratio);

} // namespace Verdict
