// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <thread>

// Reads the system's font configuration (fontconfig's files and caches) on a thread of its own
// while the application object connects to the display. The window's first text needs it, and
// reading it is the largest single part of building the window (about 10 ms); beside the
// connection it costs the start-up nothing. Where Qt does not use fontconfig there is nothing to
// read.
class FontConfigPreload
{
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // Returns once the configuration is read. Qt would read it again alongside otherwise.
    void wait();

private:
    std::thread m_thread;
};
