// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Everything the process does for Qt WebEngine before the engine plugin is loaded, in the order
// it must be done. The plugin itself changes nothing process-wide: by the time it loads, all of
// this has happened.
//
// 1. Before the application object, the platform (Qt reads it as the object is made):
//    - a run without a window (the command line) takes the offscreen platform and forgets the
//      display variables, so that nothing, GL included, reaches for a display (beforeHeadlessApplication);
//    - the window's run keeps its platform, but X11's GL integration is set to "none" unless the user
//      chose one: the engine asks whether GL may be used from threads, and with GLX that question
//      alone loads the system's GL driver (beforeWindowApplication).
// 2. Just after the application object: X11 is asked about OpenGL once, so that it has read the
//    variable, and the variable goes again: the engine's helpers and a browser opened on a link get
//    the environment the program was given (afterWindowApplication).
// 3. Just before the plugin loads (PluginLoader::engine calls beforePluginLoads):
//    - the global share GL context, which Qt WebEngine looks for as its library loads;
//    - the Chromium flags, added to QTWEBENGINE_CHROMIUM_FLAGS, which the engine reads when it makes
//      its first profile: no JIT, no WebAssembly, a heap cap, no GPU, Private Network Access, WebRTC
//      without local UDP, no second zygote, the renderer at the program's priority, and the sandbox
//      decision (off for root only, where Chromium refuses to start it);
//    - the engine's start-up log category filtered out, and a message handler that drops its one
//      notice about a missing graphics backend;
//    - glibc's mmap threshold pinned, for the very large page texts that pass through the heap.
namespace EngineStartup {

// Before the application object of a run without a window.
void beforeHeadlessApplication();
// Before the window's application object; returns `argc`, so that it can run in the constructor's
// initialiser list.
int &beforeWindowApplication(int &argc);
// Right after the window's application object.
void afterWindowApplication();
// Before the plugin file is loaded; later calls do nothing.
void beforePluginLoads();

} // namespace EngineStartup
