#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder for the hexagonal drum pad, so that the editor's members have a complete type; the real
// class replaces this file. The editor never constructs it yet.
class CHexagonPad : public juce::Component
{
};
