#pragma once

// <windows.h> for the Windows-only files, without its min/max macros and its
// rarely used parts. Included before any JUCE header.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
