// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>

#include <optional>

// The tray's icon: the program's magnifying glass, its rim and handle in the level's chart colour
// and the index in its lens. Drawn afresh for each size asked, never scaled from another size,
// so that it stays sharp in a 16-pixel panel and at 64 pixels alike; below 32 pixels the lens
// alone fills the icon, so that the number keeps its room.
namespace ReadingIcon {

struct Look
{
    // The index in the lens; none while looking (three dots).
    std::optional<qint64> index;
    // The level's chart colour, 0xRRGGBB; none while looking.
    std::optional<quint32> rgb;
    // A reading that is no longer current (the last round failed): grey, the index kept.
    bool greyed = false;

    bool operator==(const Look &) const = default;
};

// The sizes offered to the tray's host; any other size asked is drawn as well.
QList<QSize> sizes();

QIcon icon(const Look &look);

} // namespace ReadingIcon
