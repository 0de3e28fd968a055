#pragma once

#include <string>

// The application needs an X display. The framework aborts deep inside its start-up when there
// is none, so the check runs before it, and says why the application cannot start.
// Returns an empty string when a display can be opened, otherwise the reason.
std::string whyNoDisplay();
