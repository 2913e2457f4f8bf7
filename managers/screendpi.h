#pragma once

#include <functional>

// The physical horizontal resolution of the desktop, in dots per inch, that
// presets and style sheets scale their 96-dpi lengths to: the primary
// screen's, truncated, unless a source is installed. Headless platforms
// report made-up values, so tests install a source of their own.
int screenDpi();

// Installs the source that screenDpi() reads from then on; an empty function
// restores the measurement of the primary screen.
void setScreenDpiSource(std::function<int()> source);
