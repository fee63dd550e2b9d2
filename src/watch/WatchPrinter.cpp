// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchPrinter.h"

#include "PrintableText.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace WatchPrinter {

namespace {

void print(std::FILE *stream, const QString &line)
{
    // The length is counted in UTF-8 bytes, not characters: 北京 and its newline make 7.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A termination signal's exit status, as a shell gives it.
constexpr int SignalBase = 128;

} // namespace

void printOut(const QString &line)
{
    print(stdout, line);
}

void printProblem(const QString &message)
{
    print(stderr, u"lumora: "_s + message);
}

int run(
    const WatchRounds::Plan &plan, bool json, std::optional<int> notifyLevel, WatchRounds::Notifier notifier)
{
    // Shared by reference with two of the lambdas below, which run inside exec() while this frame
    // is still there.
    int status = 0;
    WatchRounds rounds(plan,
        {
            [json](const QJsonObject &record) {
                // Text mode prints nothing on stdout for a record without a line, while JSON mode
                // prints each record.
                if (json)
                    printOut(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
                else if (record.value(u"line"_s).isString())
                    printOut(PrintableText::forTerminal(record.value(u"line"_s).toString()));
                // Said in both modes, so a record may appear on stdout and its problem on stderr.
                if (record.value(u"outcome"_s).toString() != u"reading"_s)
                    printProblem(PrintableText::forTerminal(u"%1: %2"_s.arg(
                        record.value(u"city"_s).toString(), record.value(u"message"_s).toString())));
            },
            [](const QString &why) { printProblem(why); },
            [&status] { QCoreApplication::exit(status); },
        },
        notifyLevel, std::move(notifier));
    // The status is set first because stop() only asks for the end: the round under way may still
    // have to finish, and the stopped callback then leaves the event loop with that status.
    handleTerminationSignals(&rounds, [&](int signal) {
        status = SignalBase + signal;
        rounds.stop();
    });
    rounds.start();
    return QCoreApplication::exec();
}

} // namespace WatchPrinter
