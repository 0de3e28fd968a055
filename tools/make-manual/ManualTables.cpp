#include "ManualTables.h"

#include "CTamber.h"
#include "CymbalPlan.h"
#include "TamberParameters.h"

#include <cstring>
#include <iterator>
#include <map>

namespace ManualTables
{
    namespace
    {
        // The captions of the main page's six rows, by module index, and what each row plays.
        const char* const rowCaptions[] = { "BASS", "SNARE", "H.TOM", "M.TOM", "L.TOM", "PERC" };
        const char* const rowSounds[] = { "kick", "snare", "high tom", "middle tom", "low tom", "FM percussion" };

        // The caption under which each controlled parameter appears on the main page.
        const std::map<juce::String, const char*> controlCaptions = {
            { "sld_Volume", "VOL, master volume" },
            { "sld_DelayLevel", "DELAY LEVEL" },
            { "sld_DelayTime", "TIME" },
            { "sld_DelayFeedback", "REPEAT" },
            { "sld_DelaySpread", "SPREAD" },
            { "sld_ReverbLevel", "REVERB LEVEL" },
            { "sld_ReverbDecay", "reverb DECAY" },
            { "sld_ReverbDamp", "DAMP" },
            { "sld_ReverbSize", "SIZE" },
        };

        juce::String item (const juce::String& number, const juce::String& text)
        {
            return "<li><font color=\"#9AD4F0\"><b>" + number + "</b></font> - " + text + "</li>\n";
        }

        juce::String capitalised (const juce::String& s)
        {
            return s.substring (0, 1).toUpperCase() + s.substring (1);
        }

        const Section sections[] = {
            { "<!-- drum map: written by tamber-make-manual, do not edit by hand -->", "<!-- end of drum map -->", DrumMap },
            { "<!-- cymbal map: written by tamber-make-manual, do not edit by hand -->", "<!-- end of cymbal map -->", CymbalMap },
            { "<!-- control map: written by tamber-make-manual, do not edit by hand -->", "<!-- end of control map -->", ControlMap },
        };
    }

    juce::String DrumMap()
    {
        juce::String out ("<ul>\n");
        for (int note = 0; note < 128; ++note)
        {
            const int module = CTamber::ModuleForNote (note);
            if (module >= 0 && module < (int) std::size (rowCaptions))
                out << item (juce::String (note), capitalised (rowSounds[module]) + " (row " + rowCaptions[module] + ")");
        }
        return out + "</ul>\n";
    }

    juce::String CymbalMap()
    {
        std::map<int, juce::String> byNote;
        for (const auto& instrument : cymbals::instruments)
            byNote[(int) instrument.note] = capitalised (instrument.name);

        juce::String out ("<ul>\n");
        for (const auto& [note, name] : byNote)
            out << item (juce::String (note), name);
        return out + "</ul>\n";
    }

    juce::String ControlMap()
    {
        std::multimap<int, int> rowsByController;
        for (int i = 0; i < Tamber::NumParameters; ++i)
            if (Tamber::Parameters[i].MidiCC >= 0)
                rowsByController.emplace (Tamber::Parameters[i].MidiCC, i);

        juce::String out ("<ul>\n");
        for (const auto& [controller, row] : rowsByController)
        {
            const auto& parameter = Tamber::Parameters[row];
            const auto caption = controlCaptions.find (parameter.ID);
            const auto text = caption == controlCaptions.end() ? parameter.Name
                                                               : parameter.Name + " (" + caption->second + ")";
            out << item ("CC " + juce::String (controller), text);
        }
        return out + "</ul>\n";
    }

    const Section* Sections (int& count)
    {
        count = (int) std::size (sections);
        return sections;
    }

    juce::String Regenerate (const juce::String& page, juce::String& error)
    {
        auto result = page;
        for (const auto& section : sections)
        {
            const int begin = result.indexOf (section.beginMarker);
            const int end = begin < 0 ? -1 : result.indexOf (begin, section.endMarker);
            if (begin < 0 || end < 0)
            {
                error = juce::String ("the page lacks the markers ") + section.beginMarker + " ... " + section.endMarker;
                return page;
            }

            const int contentStart = begin + (int) strlen (section.beginMarker);
            result = result.substring (0, contentStart) + "\n" + section.write() + result.substring (end);
        }
        return result;
    }
}
