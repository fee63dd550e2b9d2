// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

class QWidget;

// What screen readers are told about Lumora's own widgets, beyond what Qt says of its own:
// - the window is a frame named by its title; a child widget with the dynamic property
//   "accessibilityHidden" set (the hidden browser's frame), or one hidden for good (the version
//   field), is left out of the accessibility tree together with everything in it;
// - a tab bar's children are its page tabs, without its scroll buttons;
// - an ImageBox that takes the focus is a link that can be pressed, any other one a picture.
// Installed once, before the first window is made.
void installAccessibility();

// Marks `window` as the program's main window, which the first rule above applies to.
void markAsMainWindow(QWidget *window);
