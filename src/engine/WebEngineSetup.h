#pragma once

// Prepares Qt WebEngine before its first page; later calls do nothing. Chromium refuses to start
// its sandbox as root, so the sandbox is switched off for root only; every other user keeps it.
void prepareWebEngine();
