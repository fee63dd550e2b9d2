// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "DocumentVerdict.h"
#include "NavigationMachine.h"

#include <QString>

// An event as the engine hands it to the machine: a document read, or a navigation the page asks
// for, with the program's verdict on it (judgeDocument) on `searchHost`. Other events as they are.
inline NavigationMachine::Event judged(NavigationMachine::Event event, const QString &searchHost)
{
    if (auto *answer = std::get_if<NavigationMachine::DocumentAnswer>(&event)) {
        if (answer->kind == NavigationMachine::DocumentAnswer::Kind::Read)
            answer->verdict = judgeDocument(answer->address, answer->title, answer->text, searchHost);
    } else if (auto *request = std::get_if<NavigationMachine::NavigationRequest>(&event)) {
        request->robotCheck = judgeDocument(request->url, {}, {}, searchHost) == DocumentVerdict::RobotCheck;
    }
    return event;
}
