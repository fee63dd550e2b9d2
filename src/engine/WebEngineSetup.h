// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Prepares Qt WebEngine before its first page; later calls do nothing. It adds the program's
// Chromium flags to any already in QTWEBENGINE_CHROMIUM_FLAGS: JavaScript without JIT and without
// WebAssembly, with at most 1 GiB of heap; no GPU; WebRTC without UDP outside a proxy.
// Chromium refuses to start its sandbox as root, so the sandbox is switched off for root only;
// every other user keeps it.
void prepareWebEngine();
