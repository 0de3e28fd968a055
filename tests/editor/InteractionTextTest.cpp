// The editor's texts that need no editor: the value bubble's formats, the numeric entry's reading
// of what was typed, and the commands the control handler takes from component IDs.

#include "ControlCommand.h"
#include "NumberText.h"
#include "ValueBubbleFormat.h"
#include "ValueEntryText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    // Checks the editor's pure text functions without building an editor: the value bubble's
    // formats, the short number text used for option values and prompts, the reading of a typed
    // value, and the mapping from identifier to command behind the control handler. The same
    // bubble rows run twice, once in the default locale and once under a comma-decimal locale made
    // by CommaDecimalLocale. That class changes process-wide state, the C locale and LOCPATH, in
    // its constructor and puts both back in its destructor, so the test that uses it holds it for
    // its whole body.
    struct BubbleCase { const char* id; double v; const char* text; };

    // Every row of the format table, its edges, and the later rows winning over the earlier.
    const BubbleCase bubbleCases[] = {
        { "sld_Volume",            0.999,  "99%" },
        { "sld_Volume",            1.0,    "100%" },
        { "SLD_volume",            0.5,    "50%" },                 // the prefix ignores case
        { "sld_Pitch_2",           0.0,    "30.00 Hz" },
        { "sld_Pitch_2",           1.0,    "3000.00 Hz" },
        { "SLD_PITCH_1",           0.5,    "772.50 Hz" },
        { "sld_Bend_1",            0.25,   "UP x 1.00" },
        { "sld_Bend_1",            0.5,    "DOWN x 0.00" },
        { "sld_Bend_1",            1.0,    "DOWN x 2.00" },
        { "sld_Decay_3",           1.0,    "10.000 Sec" },
        { "sld_Decay_3",           0.0,    "0.001 Sec" },
        { "sld_Balance_2",         0.25,   "Noise: 75.0% - Tone:  25.0%" },
        { "sld_Pan_1",             0.5,    "L: 50.0% - R:  50.0%" },
        { "sld_FM_Freq_6",         1.0,    "5000.00 Hz" },
        { "sld_fm_freq_6",         1.0,    "100%" },                // single controls match exactly
        { "sld_Cymbals_HiPass",    0.5,    "2510.00 Hz" },
        { "sld_Cymbals_MidFreq",   1.0,    "10000.00 Hz" },
        { "sld_Cymbals_MidGain",   0.5,    "+0.00 dB" },
        { "sld_Cymbals_MidGain",   0.0,    "-18.00 dB" },
        { "sld_Cymbals_MidGain",   1.0,    "+18.00 dB" },
        { "sld_Limiter_Attack",    0.5,    "102.5 ms" },
        { "sld_Limiter_Release",   1.0,    "2000.0 ms" },
        { "sld_DelayTime",         0.0,    "1.0 ms" },
        { "sld_DelayTime_2",       0.0,    "0%" },
        { "btn_Limiter_OnOff",     1.0,    "" },                    // no continuous control: no bubble
        { "cmb_SomeChoice",        2.0,    "" },
    };

    // The rows show the ranges. Pitch runs from 30 to 3000 Hz, with 0.5 at 772.50 rather than the
    // midpoint. Bend reads UP below 0.5 and DOWN from 0.5 up. Mid gain spans -18 to +18 dB, with 0
    // dB at 0.5. A volume of 0.999 shows 99%, not 100%. Switches and combo boxes give an empty
    // text.
    void expectEveryBubbleRow()
    {
        for (const auto& c : bubbleCases)
            EXPECT_EQ (Tamber::BubbleTextForParameter (c.id, c.v), juce::String (c.text)) << c.id << " at " << c.v;
    }

    // A comma-decimal locale for the process, built into a temporary folder when the system has
    // none installed. The framework sets the C locale from the environment on Linux, so a user's
    // locale is what every printf of the editor would see.
    class CommaDecimalLocale
    {
    public:
        CommaDecimalLocale()
        {
            // The returned name is copied at once, because a later setlocale call may overwrite
            // the buffer it points to.
            previous = std::setlocale (LC_ALL, nullptr);

            // An installed German UTF-8 locale is used as it is, leaving LOCPATH alone.
            if (std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr)
                return;

            folder = juce::File::createTempFile ("locale");
            folder.createDirectory();
            // localedef compiles the locale into the temporary folder and its output is discarded;
            // if it fails, the locale stays as it was, and isActive then reports that.
            const auto command = "localedef -i de_DE -f UTF-8 " + folder.getChildFile ("de_DE.UTF-8").getFullPathName().quoted()
                               + " >/dev/null 2>&1";
            if (std::system (command.toRawUTF8()) != 0)
                return;

            // The old LOCPATH is kept, together with whether it was set at all, so that the
            // destructor can put back an unset variable as unset rather than as empty.
            const char* oldPath = std::getenv ("LOCPATH");
            previousLocPath = oldPath != nullptr ? oldPath : "";
            hadLocPath = oldPath != nullptr;
            ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
            // With LOCPATH pointing at the folder, the same locale name now resolves to the locale
            // just built.
            std::setlocale (LC_ALL, "de_DE.UTF-8");
        }

        ~CommaDecimalLocale()
        {
            // previous was taken before any change, so this restores the caller's locale whichever
            // path the constructor took.
            std::setlocale (LC_ALL, previous.c_str());
            if (hadLocPath)
                ::setenv ("LOCPATH", previousLocPath.c_str(), 1);
            else
                ::unsetenv ("LOCPATH");
            folder.deleteRecursively();
        }

        // True when printf now writes a decimal comma.
        static bool isActive()
        {
            char text[16];
            std::snprintf (text, sizeof (text), "%.2f", 30.0);
            // A comma-decimal locale writes 30.0 as "30,00", where the C locale writes "30.00".
            return std::string (text) == "30,00";
        }

    private:
        std::string previous, previousLocPath;
        bool hadLocPath = false;
        juce::File folder;
    };
}

TEST (InteractionTextTest, BubbleShowsEachParameterInItsUnitAndTheLastMatchingRowWins)
{
    expectEveryBubbleRow();
}

TEST (InteractionTextTest, NumbersKeepTheirDecimalPointUnderACommaLocale)
{
    // The object lives for the whole test, so every call below runs under the comma locale.
    CommaDecimalLocale locale;
    // A system where neither path worked skips the test, so that a run in the point-decimal locale
    // is not reported as a pass.
    if (! CommaDecimalLocale::isActive())
        GTEST_SKIP() << "no comma-decimal locale could be made on this system";

    expectEveryBubbleRow();
    // Option texts and prompts keep the decimal point even though printf would write "0,5" under
    // this locale.
    EXPECT_EQ (Tamber::ShortNumberText (0.5), "0.5");
    EXPECT_EQ (Tamber::EnteredValueInRange (".25", 0.0, 1.0), 0.25);
    EXPECT_EQ (Tamber::ValueEntryPrompt (0.0, 2.5), "Enter a value between 0 and 2.5: ");
}

TEST (InteractionTextTest, ShortNumbersAreWrittenAsOptionTextsAndPromptsNeedThem)
{
    // 1234567 is written with six significant digits as 1.23457e+06, and 0.1 + 0.2, which is
    // 0.30000000000000004 as a double, comes out as 0.3.
    const std::pair<double, const char*> cases[] = {
        { 1.0, "1" }, { 0.0, "0" }, { 17.0, "17" }, { 2.0, "2" }, { -1.0, "-1" }, { 0.5, "0.5" },
        { 0.3f, "0.3" },                     // a slider's float value, not its seventeen digits
        { 1234567.0, "1.23457e+06" }, { 0.1 + 0.2, "0.3" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (Tamber::ShortNumberText (value), juce::String (text)) << value;

    EXPECT_EQ (Tamber::ValueEntryPrompt (0.0, 1.0), "Enter a value between 0 and 1: ");
}

TEST (InteractionTextTest, TypedValueIsItsLeadingNumberLimitedToTheRange)
{
    // The value is the leading number of the text, limited to the range: "0.5.5" stops at the
    // second point and gives 0.5, "1-2" stops at the minus and gives 1, "7." reads 7 and is
    // limited to 1, and "-.5" is negative and gives 0. Text with no leading number, such as "",
    // "." or "--1", gives 0, which here is also the minimum.
    const std::pair<const char*, double> cases[] = {
        { "7", 1.0 }, { "-3", 0.0 }, { ".", 0.0 }, { ".25", 0.25 }, { "", 0.0 }, { "-", 0.0 },
        { "0.5.5", 0.5 }, { "1-2", 1.0 }, { "--1", 0.0 }, { "-.5", 0.0 }, { "0.999", 0.999 }, { "7.", 1.0 },
    };

    for (const auto& [typed, value] : cases)
        EXPECT_EQ (Tamber::EnteredValueInRange (typed, 0.0, 1.0), value) << '"' << typed << '"';

    // Limits other than 0..1: below the minimum gives the minimum, above the maximum the maximum.
    EXPECT_EQ (Tamber::EnteredValueInRange ("-3", -2.0, 2.0), -2.0);
    EXPECT_EQ (Tamber::EnteredValueInRange ("-1.5", -2.0, 2.0), -1.5);
    // "99999" is limited to the upper bound, 2.
    EXPECT_EQ (Tamber::EnteredValueInRange ("99999", -2.0, 2.0), 2.0);
}

TEST (InteractionTextTest, ApplicationIdsMapToTheirCommands)
{
    using A = Tamber::ControlAction;

    struct Case { const char* id; double value; A action; const char* page; const char* key; const char* text; int index; };
    // Identifiers are compared with case: btn_help is a plain parameter, while btn_Help and
    // btn_HelpMe open the help page. cmb_OctaveShift stores one less than its item (3 gives "2", 1
    // gives "0"). cmb_SelectProgram gives the item minus one as programIndex. File menu values
    // without a command, 1e30 among them, give Nothing. A command leaves the fields it does not
    // use empty, with programIndex at -1.
    const Case cases[] = {
        { "btn_Settings",                   0,  A::ShowPage,          "SETTINGS",        "", "", -1 },
        { "btn_OpenDeviceSettings",         0,  A::ShowPage,          "DEVICE SETTINGS", "", "", -1 },
        { "btn_Settings_close",             0,  A::ShowFirstPage,     "",                "", "", -1 },
        { "btn_CloseAudioMidiSettingsPanel",0,  A::ShowFirstPage,     "",                "", "", -1 },
        { "btn_Help",                       0,  A::ShowPage,          "HELP",            "", "", -1 },
        { "btn_Help_close",                 0,  A::ShowPage,          "MAIN",            "", "", -1 },
        { "btn_Help_search",                0,  A::HelpSearch,        "",                "", "", -1 },
        { "btn_Help_next",                  0,  A::HelpNext,          "",                "", "", -1 },
        { "btn_Help_back",                  0,  A::HelpBack,          "",                "", "", -1 },
        { "btn_HelpMe",                     0,  A::ShowPage,          "HELP",            "", "", -1 },
        { "btn_help",                       0,  A::Parameter,         "",                "", "", -1 },  // case matters
        { "cmb_MidiChannel",               17,  A::StoreOption,       "", "MidiChannel",    "17", -1 },
        { "cmb_MidiChannel",                1,  A::StoreOption,       "", "MidiChannel",    "1",  -1 },
        { "btn_ReceiveMidiPC",              0,  A::StoreOption,       "", "ReceiveMidiPC",  "0",  -1 },
        { "cmb_OctaveShift",                3,  A::StoreOption,       "", "OctaveShift",    "2",  -1 },
        { "cmb_OctaveShift",                1,  A::StoreOption,       "", "OctaveShift",    "0",  -1 },
        { "btn_AlwaysShowPads",             1,  A::PadBoardOption,    "", "AlwaysShowPads", "1",  -1 },
        { "btn_ResetAllPhases",             1,  A::ResetAllPhases,    "", "ResetAllPhases", "1",  -1 },
        { "btn_ResetAllPhases",             0,  A::ResetAllPhases,    "", "ResetAllPhases", "0",  -1 },
        { "btn_Prev",                       0,  A::PreviousProgram,   "", "", "", -1 },
        { "btn_Next",                       0,  A::NextProgram,       "", "", "", -1 },
        { "btn_Write",                      0,  A::SaveProgramAs,     "", "", "", -1 },
        { "cmb_SelectProgram",              3,  A::SelectProgram,     "", "", "", 2 },
        { "cmb_FileMenu",                   1,  A::InitializeProgram, "", "", "", -1 },
        { "cmb_FileMenu",                   2,  A::DeleteProgram,     "", "", "", -1 },
        { "cmb_FileMenu",                   3,  A::RestoreFactoryBank,"", "", "", -1 },
        { "cmb_FileMenu",                  10,  A::ShowPage,          "HELP", "", "", -1 },
        { "cmb_FileMenu",                  11,  A::ShowAbout,         "", "", "", -1 },
        { "cmb_FileMenu",                   0,  A::Nothing,           "", "", "", -1 },   // the separator
        { "cmb_FileMenu",                   4,  A::Nothing,           "", "", "", -1 },
        { "cmb_FileMenu",                   9,  A::Nothing,           "", "", "", -1 },
        { "cmb_FileMenu",                  12,  A::Nothing,           "", "", "", -1 },
        { "cmb_FileMenu",                1e30,  A::Nothing,           "", "", "", -1 },
        { "btn_DownloadCymbals",            0,  A::DownloadDataFile,  "", "", "", -1 },
        { "btn_OpenMenu",                   0,  A::Parameter,         "", "", "", -1 },
        { "sld_Volume",                   0.5,  A::Parameter,         "", "", "", -1 },
    };

    for (const auto& c : cases)
    {
        // Each row is checked on all five fields, so a command that sets an extra page, key, text
        // or index also fails.
        const auto command = Tamber::CommandForControl (c.id, c.value);
        EXPECT_EQ (command.action, c.action) << c.id << " " << c.value;
        EXPECT_EQ (command.page, juce::String (c.page)) << c.id;
        EXPECT_EQ (command.optionKey, juce::String (c.key)) << c.id;
        EXPECT_EQ (command.optionText, juce::String (c.text)) << c.id << " " << c.value;
        EXPECT_EQ (command.programIndex, c.index) << c.id;
    }
}
