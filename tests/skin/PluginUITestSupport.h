#pragma once

// Shared pieces of the skin host's tests: skin texts, a recorder for the value callback and
// pictures served to the reader as if compiled in.

#include "PluginUI.h"
#include "SkinPlatform.h"
#include "SkinResources.h"

#include <map>
#include <string>
#include <vector>

namespace skintest
{
    // A skin with the given panels ("<Panel ...>...</Panel>" elements) in a 1024 x 512 product.
    inline juce::String skinWithPanels (const juce::String& panels, const juce::String& product = "Code=\"TMB\" Name=\"Tamber\" Width=\"1024\" Height=\"512\"")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Product " + product + "><MainWindow>"
               + panels + "</MainWindow></Product>";
    }

    // A skin with one page holding the given Parameter elements.
    inline juce::String skinWithParameters (const juce::String& parameters)
    {
        return skinWithPanels ("<Panel ID=\"pnl_Main\" Name=\"MAIN\" Color=\"0xFF202020\">" + parameters + "</Panel>");
    }

    struct Report
    {
        juce::String code, id;
        double value;
    };

    // Records every report of the host's value callback.
    struct Recorder
    {
        explicit Recorder (PluginUI& ui)
        {
            ui.onValueChanged = [this] (const juce::String& code, const juce::String& id, double value)
            {
                reports.push_back ({ code, id, value });
            };
        }

        std::vector<Report> reports;
    };

    // Serves pictures to the skin reader under resource names, for the lifetime of this object.
    class ScopedSkinResources
    {
    public:
        ScopedSkinResources()
        {
            Tamber::SetSkinResourcesForTesting ([this] (const juce::String& name, int& size) -> const char*
            {
                lookedUp.push_back (name);
                auto found = blocks().find (name.toStdString() + "#" + std::to_string (generation));
                if (found == blocks().end())
                    return nullptr;
                size = (int) found->second.getSize();
                return static_cast<const char*> (found->second.getData());
            });
        }

        ~ScopedSkinResources() { Tamber::SetSkinResourcesForTesting ({}); ++generation; }

        void add (const juce::String& resourceName, const juce::MemoryBlock& bytes)
        {
            // The framework's image cache keys pictures by their address: blocks live for the
            // whole run and every set of resources gets fresh ones.
            blocks()[resourceName.toStdString() + "#" + std::to_string (generation)] = bytes;
        }

        std::vector<juce::String> lookedUp;

    private:
        static std::map<std::string, juce::MemoryBlock>& blocks()
        {
            static std::map<std::string, juce::MemoryBlock> all;
            return all;
        }

        static inline int generation = 0;
    };

    // Reads the skin as the standalone application (or a plug-in) would, then restores.
    struct ScopedStandalone
    {
        explicit ScopedStandalone (bool standalone) { Tamber::SetRunningStandaloneForTesting (standalone); }
        ~ScopedStandalone() { Tamber::SetRunningStandaloneForTesting ({}); }
    };

    // A component with that identifier among the direct children of a page, or null.
    inline juce::Component* onPage (juce::Component& page, const juce::String& id)
    {
        for (auto* child : page.getChildren())
            if (child->getComponentID() == id)
                return child;
        return nullptr;
    }
}
