#pragma once

// Prepares Qt WebEngine before the application object exists. Chromium refuses to start its
// sandbox as root, so the sandbox is switched off for root only; every other user keeps it.
void prepareWebEngine();
