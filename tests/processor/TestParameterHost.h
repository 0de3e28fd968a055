#pragma once

// A processor that holds nothing but the instrument's 78 parameters, made as the instrument
// makes them, and records every change notification in the order it arrived.

#include "TamberParameters.h"
#include "support/InertProcessor.h"

#include <vector>

class TestParameterHost : public InertProcessor,
                          private juce::AudioProcessorParameter::Listener
{
public:
    struct Notification
    {
        int index;
        float value;
    };

    TestParameterHost()
    {
        for (int i = 0; i < Tamber::NumParameters; ++i)
        {
            auto parameter = Tamber::CreateParameter (i);
            parameter->addListener (this);
            addParameter (parameter.release());
        }
    }

    ~TestParameterHost() override
    {
        for (auto* parameter : getParameters())
            parameter->removeListener (this);
    }

    float value (int index) const { return getParameters()[index]->getValue(); }

    // Sets a value without notifying anyone, as a host would before a save.
    void setQuietly (int index, float v) { getParameters()[index]->setValue (v); }

    // The last value a listener was told for `index`, or -1 when none was.
    float lastNotified (int index) const
    {
        float result = -1.0f;
        for (const auto& n : notifications)
            if (n.index == index)
                result = n.value;
        return result;
    }

    std::vector<Notification> notifications;

    const juce::String getName() const override { return "TestParameterHost"; }

private:
    void parameterValueChanged (int index, float v) override { notifications.push_back ({ index, v }); }
    void parameterGestureChanged (int, bool) override {}
};
