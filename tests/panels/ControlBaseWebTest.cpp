/*
 * Checks what a control adds to the web export, which runs in two steps. XgenerateWebFiles writes
 * the control's part of the script and notes in a shared map on which page each parameter appears.
 * XgenerateWebServerConfig then writes one DSP line per parameter found in the map and removes the
 * entry. The first step must therefore have run for the controls of all pages before the second
 * begins, and a parameter used by several controls gets its line from whichever asks first.
 */
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"

#include "XPanelsTestObjects.h"

#include <gtest/gtest.h>

namespace
{
    struct ScriptPart
    {
        bool result = false;
        juce::String script;
    };

    // The map is passed in by reference so that several controls can add to it. The page stream
    // and the counter are handed over too, but must come back untouched. The result is returned,
    // not checked, so the caller decides what to expect.
    ScriptPart scriptOf (XControlBaseComponent& control, XSizableComponent::ParameterPageMap& pages, int pageIndex = 0)
    {
        juce::MemoryOutputStream page, script;
        int counter = 0;
        ScriptPart part;
        part.result = control.XgenerateWebFiles (&page, &script, pages, pageIndex, counter);
        part.script = script.toString();
        EXPECT_EQ (page.getDataSize(), 0u) << "the markup is the control class's";
        EXPECT_EQ (counter, 0) << "the entry's number is the control class's";
        return part;
    }

    // Calling this changes the map, because the entries that are written are taken out. A second
    // call with the same map gives different text.
    juce::String configOf (XControlBaseComponent& control, XSizableComponent::ParameterPageMap& pages)
    {
        juce::MemoryOutputStream lines;
        EXPECT_TRUE (control.XgenerateWebServerConfig (lines, pages));
        return lines.toString();
    }
}

//==============================================================================
TEST (ControlBaseWeb, TwoParametersOfOneModuleGiveTwoElementLists)
{
    ControlBench bench;
    bench.control->XloadXML (*componentElement (" X=\"10\" Y=\"20\" WIDTH=\"60\" HEIGHT=\"40\""));
    bench.bind (1, 0, 0);
    bench.bind (1, 2, 1);

    XSizableComponent::ParameterPageMap pages;
    const auto part = scriptOf (*bench.control, pages);
    ASSERT_TRUE (part.result);

    EXPECT_TRUE (part.script.startsWith ("x:10, y:50, width:60, height:40,\n")) << part.script;
    // The lists run in parallel: position 1 in each belongs to the second binding. A module used
    // twice is therefore repeated and not merged, and channel and aux stay 0-based, unlike in the
    // property rows.
    EXPECT_TRUE (part.script.contains ("\nnumParam:2,\n"
                                       "device:[0x0000000000AB, 0x0000000000AB],\n"
                                       "modName:[\"GAIN___0\", \"GAIN___0\"],\n"
                                       "modType:[3, 3],\n"
                                       "modNum:[12, 12],\n"
                                       "channel:[0, 2],\n"
                                       "aux:[0, 1],\n"
                                       "param:[1, 1],\n"
                                       "max:100, min:-200, step:1,\n"
                                       "nonControl:false,\n"
                                       "uimax:100, uimin:-200, uistep:1, unit:\"dB\", showunit:true, precision:1"))
        << part.script;
    EXPECT_FALSE (part.script.endsWith ("\n")) << "the range line ends without a line feed";
    // Both bindings use parameter 1 of the same module but differ in channel and aux, so they are
    // two entries in the map.
    EXPECT_EQ (pages.size(), 2u);
}

TEST (ControlBaseWeb, AnUnboundControlWritesNoDefinitionAndNoBinding)
{
    ControlBench bench;
    bench.control->XsetNonControllable (true);

    XSizableComponent::ParameterPageMap pages;
    const auto part = scriptOf (*bench.control, pages);
    ASSERT_TRUE (part.result);
    // Without a binding the script has no device lists and no max, min and step line. The uimax,
    // uimin and uistep values are then the unset numbers, and the flag for non-controllable is
    // still written.
    EXPECT_TRUE (part.script.endsWith ("numParam:0,\nnonControl:true,\n"
                                       "uimax:2147483647, uimin:-2147483647, uistep:2147483647, unit:\"\", showunit:true,"
                                       " precision:0")) << part.script;
    EXPECT_TRUE (pages.empty());
    EXPECT_EQ (configOf (*bench.control, pages), juce::String());
}

TEST (ControlBaseWeb, TheControlsOwnNamesReplaceTheValueTexts)
{
    ControlBench bench;
    bench.bind (5);
    // There are six names, but the range 0 to 4 has five values, so "Spare" is left out. Without
    // names of its own the control writes the parameter's texts, A to E.
    juce::StringArray names ({ "Mic", "Line", "Aux", "USB", "Net", "Spare" });
    bench.control->XsetDynamicDisplayNames (&names);

    XSizableComponent::ParameterPageMap pages;
    auto part = scriptOf (*bench.control, pages);
    EXPECT_TRUE (part.script.contains ("mapStr:true, str:[\"Mic\", \"Line\", \"Aux\", \"USB\", \"Net\"],\n"))
        << "five names for the range 0..4\n" << part.script;

    auto plain = bench.make();
    ControlBench::bindControl (*plain, 5);
    part = scriptOf (*plain, pages);
    EXPECT_TRUE (part.script.contains ("mapStr:true, str:[\"A\", \"B\", \"C\", \"D\", \"E\"],\n")) << part.script;

    auto unmapped = bench.make();
    ControlBench::bindControl (*unmapped, 2);
    // Parameter 2 has no value texts, and names on the control do not change that: no mapStr is
    // written.
    unmapped->XsetDynamicDisplayNames (&names);
    part = scriptOf (*unmapped, pages);
    EXPECT_FALSE (part.script.contains ("mapStr")) << part.script;
}

TEST (ControlBaseWeb, ModuleNamesAndUnitsCannotLeaveTheirScriptStrings)
{
    ControlBench bench;
    auto& id = bench.bind (1);
    // The name holds a quote, which would end the script string, and a closing script tag, which
    // an HTML parser acts on even inside a string. Writing the slash as \/ hides the tag from that
    // parser, while the script still reads a plain slash. The configuration line is XML and needs
    // entities instead.
    id.XsetModuleName ("GAIN\"</script><script>x()");

    XSizableComponent::ParameterPageMap pages;
    const auto part = scriptOf (*bench.control, pages);
    EXPECT_TRUE (part.script.contains ("modName:[\"GAIN\\\"<\\/script><script>x()\"],\n")) << part.script;

    const auto line = configOf (*bench.control, pages);
    EXPECT_TRUE (line.contains (" NAME=\"GAIN&quot;&lt;/script&gt;&lt;script&gt;x()\" ")) << line;

    auto inches = bench.make();
    ControlBench::bindControl (*inches, 6);
    const auto unitPart = scriptOf (*inches, pages);
    EXPECT_TRUE (unitPart.script.contains (", unit:\"in\\\"\", showunit:true")) << unitPart.script;
}

//==============================================================================
TEST (ControlBaseWeb, AParameterShownOnTwoPagesGivesOneLineFromTheFirstControl)
{
    ControlBench bench;
    auto& first = *bench.control;
    auto second = bench.make();
    bench.bind (5);
    ControlBench::bindControl (*second, 5);

    XSizableComponent::ParameterPageMap pages;
    // Page 2 is exported before page 0, yet the line lists "0, 2": the pages come out in ascending
    // order. Both controls show the same parameter, so they share one entry in the map.
    ASSERT_TRUE (scriptOf (*second, pages, 2).result);
    ASSERT_TRUE (scriptOf (first, pages, 0).result);
    ASSERT_EQ (pages.size(), 1u);

    EXPECT_EQ (configOf (first, pages),
               "<DSP DEV=\"0x0000000000AB\" NAME=\"GAIN___0\" MT=\"3\" MOD=\"12\" CH=\"0\" AUX=\"0\" PARAM=\"5\""
               " PAGE=\"0, 2\" ></DSP>\n");
    EXPECT_TRUE (pages.empty());
    EXPECT_EQ (configOf (*second, pages), juce::String()) << "the entry was taken";
}

TEST (ControlBaseWeb, AParameterMissingFromTheMapWritesNothing)
{
    ControlBench bench;
    bench.bind (1);
    bench.bind (2);

    XSizableComponent::ParameterPageMap pages;
    auto* second = bench.control->getParameterIDs()[1];
    // The entry is made by hand for the second binding only, with the key that the export uses:
    // device ID first, then the unique key as an unsigned 64-bit number. The first binding finds
    // no entry and is skipped without making the call fail.
    pages[{ second->XgetDeviceID(), (juce::uint64) second->XgetCachedUniqueKey() }] = { 4 };

    EXPECT_EQ (configOf (*bench.control, pages),
               "<DSP DEV=\"0x0000000000AB\" NAME=\"GAIN___0\" MT=\"3\" MOD=\"12\" CH=\"0\" AUX=\"0\" PARAM=\"2\""
               " PAGE=\"4\" ></DSP>\n");
}

TEST (ControlBaseWeb, WithoutAStreamOrADefinitionNothingIsWritten)
{
    ControlBench bench;
    bench.bind (1);

    XSizableComponent::ParameterPageMap pages;
    juce::MemoryOutputStream page;
    int counter = 0;
    // Without a script stream the call fails before it notes any page. Had it filled the map
    // first, the configuration would list a parameter that no script uses.
    EXPECT_FALSE (bench.control->XgenerateWebFiles (&page, nullptr, pages, 0, counter));
    EXPECT_TRUE (pages.empty());

    // This control is initialised but has no definition, unlike the unbound control of the bench,
    // which does export. It must fail without leaving half a script part behind.
    XTestControl undefined;
    undefined.XobjectInitialize();
    juce::MemoryOutputStream script;
    EXPECT_FALSE (undefined.XgenerateWebFiles (&page, &script, pages, 0, counter));
    EXPECT_EQ (script.getDataSize(), 0u);
}
