// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchRun.h"

#include "PrintableText.h"
#include "TerminationSignals.h"
#include "WatchRounds.h"

#include <QCoreApplication>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace WatchRun {

int run(const CommandLine::Request &request, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lumora"_s);
    return watch(request);
}

int watch(const CommandLine::Request &request)
{
    int status = CommandLine::EveryCityRead;
    WatchRounds rounds(request,
        {
            [json = request.json](const QJsonObject &record) {
                if (json)
                    CommandLine::printOut(
                        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
                else if (record.value(u"line"_s).isString())
                    CommandLine::printOut(PrintableText::forTerminal(record.value(u"line"_s).toString()));
                if (record.value(u"outcome"_s).toString() != u"reading"_s)
                    CommandLine::printProblem(PrintableText::forTerminal(u"%1: %2"_s.arg(
                        record.value(u"city"_s).toString(), record.value(u"message"_s).toString())));
            },
            [](const QString &why) { CommandLine::printProblem(why); },
            [&status] { QCoreApplication::exit(status); },
        });
    handleTerminationSignals(&rounds, [&](int signal) {
        status = CommandLine::SignalBase + signal;
        rounds.stop();
    });
    rounds.start();
    return QCoreApplication::exec();
}

} // namespace WatchRun
