/*
 * Tests the meter and lamp controls from loaded attributes through property edits and cloning to
 * the script and page text written for the web. The controls are made or loaded by numeric ID with
 * the help of the bench, and their state is checked by saving them again as attribute text. That
 * text is also fed back into the loaders to show that it survives a round trip. A meter's kind,
 * given as a number or derived from its definition name, decides which web object type and markup
 * it gets.
 */
#include "panels/XControlDialComponent.h"
#include "panels/XControlMeterComponent.h"

#include "XLogCapture.h"
#include "XPanelControlsBench.h"

#include <gtest/gtest.h>

namespace
{
    // Row numbers of the property sheet, passed to XsetPropertyValue and used to look up table
    // entries. They must equal the numbers the controls use. Some rows belong to one control
    // alone: a meter refuses ledThresholdRow and a lamp refuses ledCountRow.
    enum Row
    {
        ledThresholdRow = 29,
        lampColourRow = 30,
        invertRow = 32,
        ledCountRow = 75,
        ledColourRow = 76,
        ledOffColourRow = 77,
        meterKindRow = 87,
        maximumLabelRow = 90
    };

    constexpr int meterID = 112003;
    constexpr int ledID = 112006;

    std::unique_ptr<XControlMeterComponent> loadMeter (const juce::String& attributes)
    {
        return loadItem<XControlMeterComponent> (meterID, attributes);
    }

    std::unique_ptr<XControlLedComponent> loadLed (const juce::String& attributes)
    {
        return loadItem<XControlLedComponent> (ledID, attributes);
    }
}

//==============================================================================
TEST (ControlMeterComponent, LoadsTheSegmentCountWithinBoundsAndTheKindFromTheName)
{
    // Declared first in the tests, so the bench is set up before the controls and destroyed after
    // them.
    ConcreteControlBench bench;

    struct Case
    {
        const char* name;
        const char* attributes;
        int ledCount;
        int kind;
        const char* saved;
        const char* notSaved;
    };

    // Segment counts are clamped to 0..32: 40 loads as 32 and -3 as 0. The default of 16 and kind
    // 0 are left out when saving. Without METER_TYPE the kind comes from an exact, case-sensitive
    // match of DEF_NAME, so HorizontalPeakMeter gives 4 and verticalmeter gives 0. A METER_TYPE
    // that is present wins over the name.
    const Case cases[] =
    {
        { "defaults", "", 16, 0, "", "NUM_LED" },
        { "too many segments", " NUM_LED=\"40\"", 32, 0, " NUM_LED=\"32\"", "METER_TYPE" },
        { "negative segments", " NUM_LED=\"-3\"", 0, 0, " NUM_LED=\"0\"", "METER_TYPE" },
        { "horizontal peak by name", " DEF_NAME=\"HorizontalPeakMeter\"", 16, 4, " METER_TYPE=\"4\"", "NUM_LED" },
        { "third party meter", " DEF_NAME=\"3rdPartyMeter\"", 16, 0, "", "METER_TYPE" },
        { "letter case counts", " DEF_NAME=\"verticalmeter\"", 16, 0, "", "METER_TYPE" },
        { "kind given", " METER_TYPE=\"2\" DEF_NAME=\"VerticalMeter\"", 16, 2, " METER_TYPE=\"2\"", "NUM_LED" },
    };

    for (const auto& c : cases)
    {
        auto meter = loadMeter (c.attributes);
        ASSERT_NE (meter, nullptr) << c.name;
        EXPECT_EQ (meter->getLedCount(), c.ledCount) << c.name;
        EXPECT_EQ (meter->getMeterKind(), c.kind) << c.name;
        EXPECT_TRUE (attributesOf (*meter).contains (c.saved)) << c.name << attributesOf (*meter);
        EXPECT_FALSE (attributesOf (*meter).contains (c.notSaved)) << c.name << attributesOf (*meter);
    }
}

TEST (ControlMeterComponent, SavesItsAttributesInOrderAndReadsThemBack)
{
    ConcreteControlBench bench;
    auto meter = loadMeter (" NUM_LED=\"20\" METER_TYPE=\"3\" LED_COLOR=\"Lime\" LED_OFF_COLOR=\"DarkGreen\""
                            " MAX_LABEL=\"&lt;top&gt;\" MIN_LABEL=\"a &amp; b\" DEF_NAME=\"VerticalPeakMeter\"");
    // The second argument makes the saved text include DEF_NAME, which is missing without it.
    const auto text = attributesOf (*meter, true);

    // Checks the order as well as the content, and that special characters in the labels are
    // escaped again. In memory the label is plain text: the minimum label reads "a & b".
    EXPECT_TRUE (text.endsWith (" NUM_LED=\"20\" METER_TYPE=\"3\" LED_COLOR=\"Lime\" LED_OFF_COLOR=\"DarkGreen\""
                                " MAX_LABEL=\"&lt;top&gt;\" MIN_LABEL=\"a &amp; b\" DEF_NAME=\"VerticalPeakMeter\""))
        << text;
    EXPECT_EQ (meter->getMinimumLabel(), "a & b");
    EXPECT_FALSE (attributesOf (*meter).contains ("DEF_NAME"));

    // Loading the saved text and saving it once more must give the identical string, so nothing is
    // lost or escaped twice.
    auto again = loadMeter (text);
    EXPECT_EQ (attributesOf (*again, true), text);
}

TEST (ControlMeterComponent, ANewMeterAndLedStartUnavailableAtTheirSizes)
{
    ConcreteControlBench bench;
    auto meter = ConcreteControlBench::make<XControlMeterComponent> (meterID);
    auto led = ConcreteControlBench::make<XControlLedComponent> (ledID);

    // A meter made directly starts as kind 1, whereas one loaded without a type or name gets kind
    // 0.
    EXPECT_EQ (meter->getMeterKind(), 1);
    EXPECT_EQ (meter->getLedCount(), 16);
    EXPECT_EQ (meter->getWidth(), 50);
    EXPECT_EQ (meter->getHeight(), 100);
    EXPECT_FALSE (meter->isAvailable());
    EXPECT_EQ (led->getWidth(), 70);
    EXPECT_EQ (led->getHeight(), 30);
    EXPECT_FALSE (led->isAvailable());
}

TEST (ControlMeterComponent, SheetEditsFollowTheirRules)
{
    ConcreteControlBench bench;
    auto meter = loadMeter (" METER_TYPE=\"1\" LED_COLOR=\"Red\"");

    // The return value tells whether the edit changed something. Kind and label compare with the
    // current value first, while the segment count returns true even for the 16 it already has.
    EXPECT_FALSE (meter->XsetPropertyValue (meterKindRow, 1)) << "the same kind";
    EXPECT_TRUE (meter->XsetPropertyValue (meterKindRow, 4));
    EXPECT_TRUE (meter->XsetPropertyValue (ledCountRow, 16)) << "the count always reports a change";
    // DEFAULT is not stored as a colour name: it removes the colour, so LED_COLOR is no longer
    // saved.
    EXPECT_TRUE (meter->XsetPropertyValue (ledColourRow, "DEFAULT"));
    EXPECT_EQ (meter->getLedColour(), "");
    EXPECT_FALSE (attributesOf (*meter).contains ("LED_COLOR"));
    EXPECT_TRUE (meter->XsetPropertyValue (maximumLabelRow, "High"));
    EXPECT_FALSE (meter->XsetPropertyValue (maximumLabelRow, "High"));
    EXPECT_FALSE (meter->XsetPropertyValue (ledThresholdRow, 3)) << "a lamp's row";

    auto led = loadLed ("");
    EXPECT_TRUE (led->XsetPropertyValue (ledThresholdRow, 5));
    EXPECT_TRUE (led->XsetPropertyValue (lampColourRow, "Yellow"));
    EXPECT_TRUE (led->XsetPropertyValue (invertRow, true));
    EXPECT_FALSE (led->XsetPropertyValue (ledCountRow, 5));
    // Threshold, colour and inversion are saved last, in this fixed order. Inversion is written as
    // TRUE, the exact spelling that loading expects.
    EXPECT_TRUE (attributesOf (*led).endsWith (" THRESHOLD=\"5\" LED_COLOR=\"Yellow\" REVERSE=\"TRUE\"")) << attributesOf (*led);

    auto reloaded = loadLed (attributesOf (*led));
    EXPECT_EQ (reloaded->getThreshold(), 5);
    EXPECT_TRUE (reloaded->isReversed());
    EXPECT_FALSE (loadLed (" REVERSE=\"true\"")->isReversed()) << "only the exact TRUE";

    XObjectPropertyTable table;
    ASSERT_TRUE (meter->XfillPropertyList (table, true, false));
    EXPECT_TRUE (table.XgetEntry (ledOffColourRow)->XisReadOnly()) << "a permission missing";
    EXPECT_TRUE (showsRow (*led, invertRow));
}

TEST (ControlMeterComponent, ClonesCopyTheirFieldsButNotTheDefinitionName)
{
    ConcreteControlBench bench;
    auto meter = loadMeter (" NUM_LED=\"8\" DEF_NAME=\"HorizontalMeter\" LED_OFF_COLOR=\"Gray\"");
    auto copy = ConcreteControlBench::make<XControlMeterComponent> (meterID);
    meter->XobjectClone (*copy, true);

    // Kind 2 was derived from the name HorizontalMeter while loading. The copy receives the
    // resulting kind but not the name, so it must not depend on deriving it again.
    EXPECT_EQ (copy->getMeterKind(), 2);
    EXPECT_EQ (copy->getLedCount(), 8);
    EXPECT_EQ (copy->getLedOffColour(), "Gray");
    EXPECT_EQ (copy->getDefinitionName(), "");

    XLogCapture log (1);
    auto led = ConcreteControlBench::make<XControlLedComponent> (ledID);
    // A clone into another type of control must be refused with a log message. The meter is tried
    // on a lamp and a dial, and the lamp on a meter, whose 8 segments must be unchanged
    // afterwards.
    meter->XobjectClone (*led, true);
    copy->XobjectClone (*ConcreteControlBench::make<XControlDialComponent> (112000), true);
    led->XobjectClone (*meter, true);
    EXPECT_TRUE (log.hasMessage ("XControlMeterComponent::XobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.hasMessage ("XControlLedComponent::XobjectClone: Invalid object type!"));
    EXPECT_EQ (meter->getLedCount(), 8) << "the meter's own fields stay";
}

//==============================================================================
TEST (ControlMeterComponent, APeakMeterWritesTheVerticalFamilyWithItsPeak)
{
    ConcreteControlBench bench;
    auto meter = loadMeter (" COMP_ID=\"5\" METER_TYPE=\"3\" LED_COLOR=\"Lime\"");
    // The starting counter 2 becomes the index in G_objectList, and the entry returns 3 for the
    // next object. COMP_ID 5 gives the name X_5, which prefixes the element IDs in the page.
    const auto entry = webEntryOf (*meter, 2);

    ASSERT_TRUE (entry.result);
    EXPECT_EQ (entry.objectCounter, 3);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[2] =\n{\nobjType:\"VerticalPeakMeter\", objName:\"X_5\", \n"))
        << entry.script;
    EXPECT_TRUE (entry.script.endsWith (",\nobjLEDColor:\"Lime\", objLEDOffColor:\"\"\n};\n")) << entry.script;
    // Kind 3 has its own type name in the script but shares the markup and class names of the
    // vertical meter, with the Peak element among them.
    EXPECT_EQ (entry.page,
               "   <!-- Vertical Meter -->\n"
               "   <div class=\"XVerticalMeterObject\" id=\"X_5_Obj\" >\n"
               "   <div class=\"XVerticalMeterScale\" id=\"X_5_Scale\"></div>\n"
               "   <div class=\"XVerticalMeterMask\" id=\"X_5_Mask\"></div>\n"
               "   <div class=\"XVerticalMeterOffMask\" id=\"X_5_OffMask\"></div>\n"
               "   <div class=\"XVerticalMeterPeak\" id=\"X_5_Peak\"></div>\n"
               "   <div class=\"XVerticalMeterValueHolder\" id=\"X_5_ValueHolder\">\n"
               "   <input class=\"XVerticalMeterValue\" id=\"X_5_Value\" type=\"text\" readonly></div>\n"
               "   <div class=\"XControlOff\" id=\"X_5_Off\"></div>\n   </div>\n");

    auto horizontal = loadMeter (" COMP_ID=\"5\" METER_TYPE=\"2\"");
    EXPECT_TRUE (webEntryOf (*horizontal).page.startsWith ("   <!-- Horizontal Meter -->\n"
                                                           "   <div class=\"XHorizontalMeterObject\" id=\"X_5_Obj\" >\n"));

    // A kind without a web type, such as 7, is loaded as given and does not make the entry fail.
    // It still writes a script object, but no page markup.
    auto odd = loadMeter (" COMP_ID=\"5\" METER_TYPE=\"7\"");
    const auto oddEntry = webEntryOf (*odd);
    EXPECT_TRUE (oddEntry.result);
    EXPECT_TRUE (oddEntry.script.contains ("objType:\"\", "));
    EXPECT_TRUE (oddEntry.page.isEmpty());
}

TEST (ControlMeterComponent, TheLampEntryEndsWithItsFieldsAndReadsOnlyWhenNotControllable)
{
    ConcreteControlBench bench;
    auto led = loadLed (" COMP_ID=\"4\"");
    auto entry = webEntryOf (*led);

    ASSERT_TRUE (entry.result);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[0] =\n{\nobjType:\"Led\", objName:\"X_4\", \n")) << entry.script;
    // Checking just the start and end of the script leaves the fields in between free to change.
    // The lamp's own fields close the object.
    EXPECT_TRUE (entry.script.endsWith (",\nreverse:false, threshold:0, ledColor:\"\"\n\n};\n")) << entry.script;
    EXPECT_TRUE (entry.page.startsWith ("   <!-- Led -->\n   <div class=\"XLedObject\" id=\"X_4_Obj\" >\n"));
    // The value field of a controllable lamp can be edited; NON_CONTROLLABLE puts readonly in the
    // same place below.
    EXPECT_TRUE (entry.page.contains ("   <input class=\"XLedValue\" id=\"X_4_Value\" type=\"text\" ></div>\n")) << entry.page;

    auto fixed = loadLed (" COMP_ID=\"4\" NON_CONTROLLABLE=\"TRUE\" REVERSE=\"TRUE\" THRESHOLD=\"-2\" LED_COLOR=\"x&lt;/script&gt;\"");
    entry = webEntryOf (*fixed);
    EXPECT_TRUE (entry.page.contains ("   <input class=\"XLedValue\" id=\"X_4_Value\" type=\"text\" readonly></div>\n"));
    // The colour is unescaped on loading and then written into a script string. The slash of the
    // closing script tag gets a backslash, because the browser would otherwise end the script
    // block there; JavaScript reads the pair as a plain slash, so the value stays the same. The
    // threshold -2 is written unclamped.
    EXPECT_TRUE (entry.script.endsWith (",\nreverse:true, threshold:-2, ledColor:\"x<\\/script>\"\n\n};\n")) << entry.script;
}
