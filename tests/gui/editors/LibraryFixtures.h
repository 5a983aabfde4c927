/*
 * Holds two runs of DEFINITION elements as text and a struct that hands both to
 * XScopedDefinitionLibraries, so a test gets them by declaring one object. The entries are written
 * out of display order on purpose-built cases: FILTERS lists 3, 1, 2, 4, and DELAYS has three
 * entries tied at 5 before the one with 1, so sorted output differs from written order. Hiding is
 * spelt in three ways: a HIDDEN attribute, HIDDEN as CAT1 and HIDDEN as CAT2. IDs are unique
 * across both texts, which lets a test name an entry by its ID alone.
 */
#pragma once

#include "XScopedDefinitionLibraries.h"

/** Small definition documents for the component library's tests. */
namespace LibraryFixtures
{
    /** System components (kind 11): regions, editions, hidden ones, the maker's branch. */
    inline const char* systemComponents =
        "<DEFINITION ID=\"70100\" NAME=\"EuroAmp\" DESC=\"Euro Amp\" CAT1=\"AMPLIFIER\" REGION=\"Europe North_America\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"70101\" NAME=\"OemAmp\" DESC=\"Oem Amp\" CAT1=\"AMPLIFIER\" OEM=\"Tavrin TChina\" DISPLAY_ORDER=\"2\"></DEFINITION>"
        "<DEFINITION ID=\"70102\" NAME=\"OemLabel\" DESC=\"Oem Label\" CAT1=\"DRAWING_ELEMENTS\" OEM=\"Tavrin TChina\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"70103\" NAME=\"BrennAmp\" DESC=\"Brenn Amp\" CAT1=\"Brenn Sound\" CAT2=\"AMPLIFIER\" DISPLAY_ORDER=\"3\"></DEFINITION>"
        "<DEFINITION ID=\"70104\" NAME=\"Label\" DESC=\"Label\" CAT1=\"DRAWING_ELEMENTS\" DISPLAY_ORDER=\"2\"></DEFINITION>"
        "<DEFINITION ID=\"70105\" NAME=\"SuperBox\" DESC=\"Super Box\" CAT1=\"SUPER_USER\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"70106\" NAME=\"HiddenFlag\" DESC=\"Hidden Flag\" CAT1=\"AMPLIFIER\" HIDDEN=\"TRUE\"></DEFINITION>"
        "<DEFINITION ID=\"70107\" NAME=\"HiddenFirst\" DESC=\"Hidden First\" CAT1=\"HIDDEN\"></DEFINITION>"
        "<DEFINITION ID=\"70108\" NAME=\"HiddenSecond\" DESC=\"Hidden Second\" CAT1=\"AMPLIFIER\" CAT2=\"HIDDEN\"></DEFINITION>"
        "<DEFINITION ID=\"70109\" NAME=\"MakerBox\" DESC=\"Maker Box\" CAT1=\"Tavrin\" CAT2=\"HALVORAN\" DISPLAY_ORDER=\"1\" MANUFACTURER=\"Tavrin\"></DEFINITION>";

    /** DSP modules (kind 9): category orders, shared texts, display orders, ties, an obsolete one. */
    inline const char* dspModules =
        "<DEFINITION ID=\"1001\" NAME=\"F3\" DESC=\"Filter Three\" CAT1=\"FILTERS\" DISPLAY_ORDER=\"3\"></DEFINITION>"
        "<DEFINITION ID=\"1002\" NAME=\"F1\" DESC=\"Filter One\" CAT1=\"FILTERS\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1003\" NAME=\"F2\" DESC=\"filter two\" CAT1=\"FILTERS\" DISPLAY_ORDER=\"2\"></DEFINITION>"
        "<DEFINITION ID=\"1004\" NAME=\"S1\" DESC=\"Signal\" CAT1=\"SIGNALS\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1005\" NAME=\"U1\" DESC=\"Unknown Kind\" CAT1=\"beta_KEY\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1006\" NAME=\"U2\" DESC=\"Other Unknown\" CAT1=\"Alpha_KEY\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1007\" NAME=\"L1\" DESC=\"Script\" CAT1=\"CTL_SCRIPT\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1008\" NAME=\"M1\" DESC=\"Mix Device\" CAT1=\"MIXING_DEVICE\" DISPLAY_ORDER=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"1009\" NAME=\"M2\" DESC=\"Mixer Module\" CAT1=\"MIXERS\" DISPLAY_ORDER=\"2\"></DEFINITION>"
        "<DEFINITION ID=\"1010\" NAME=\"O1\" DESC=\"Old Filter\" CAT1=\"FILTERS\" OBSOLETE=\"TRUE\" DISPLAY_ORDER=\"4\"></DEFINITION>"
        "<DEFINITION ID=\"1011\" NAME=\"T1\" DESC=\"Tie A\" CAT1=\"DELAYS\" DISPLAY_ORDER=\"5\"></DEFINITION>"
        "<DEFINITION ID=\"1012\" NAME=\"T2\" DESC=\"Tie B\" CAT1=\"DELAYS\" DISPLAY_ORDER=\"5\"></DEFINITION>"
        "<DEFINITION ID=\"1013\" NAME=\"T3\" DESC=\"Tie C\" CAT1=\"DELAYS\" DISPLAY_ORDER=\"5\"></DEFINITION>"
        "<DEFINITION ID=\"1014\" NAME=\"D0\" DESC=\"Delay First\" CAT1=\"DELAYS\" DISPLAY_ORDER=\"1\"></DEFINITION>";

    /** The libraries of both documents while it lives. */
    struct Documents
    {
        /* Each Documents object builds its own map, and the texts are copied into juce::String
           values at that moment, so pointing systemComponents or dspModules elsewhere later does
           not change an object that already exists. A further document needs its own key: std::map
           keeps only one entry for a repeated key and reports nothing. Keep the texts plain ASCII,
           since juce::String's constructor from const char* expects that. */
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinSystemComponentConf_xml", systemComponents },
            { "TavrinDSPComponentConf_xml", dspModules } } };
    };
}
