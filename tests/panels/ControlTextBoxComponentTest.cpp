/*
 * Checks what some panel text controls and the preset button keep when saved, loaded and cloned,
 * and what they write for the web page. A control made fresh shows the defaults of a new object,
 * while one loaded from an attribute string shows what a missing attribute means, and the two can
 * differ. Results are read back as saved attribute text or as a web entry holding the script, the
 * page, the object counter and a success flag. The last two tests tie a preset button to a
 * project's preset list and destroy the two in either order.
 */
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "panels/XControlPresetButtonComponent.h"
#include "panels/XControlTextBoxComponent.h"

#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XPanelControlsBench.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    // Each type ID is passed together with the class expected from it, so an ID and its class have
    // to be changed as a pair.
    constexpr int textBoxID = 116004;
    constexpr int ctlTextBoxID = 116005;
    constexpr int ctlTextEditorID = 116006;
    constexpr int presetUpdateID = 112015;
    constexpr int presetButtonID = 112012;
    constexpr int projectID = 130001;

    // A non-empty attribute string begins with a blank, the same form that attributesOf returns,
    // so saved text can be fed straight back into a load.
    std::unique_ptr<XControlPresetButtonComponent> loadPresetButton (const juce::String& attributes)
    {
        return loadItem<XControlPresetButtonComponent> (presetButtonID, attributes);
    }
}

//==============================================================================
TEST (ControlTextBoxComponent, TheSchematicTextControlsKeepTheirSettings)
{
    ConcreteControlBench bench;

    auto editor = ConcreteControlBench::make<XControlCTLTextEditorComponent> (ctlTextEditorID);
    EXPECT_TRUE (editor->isLoadFile());
    // Comparing the end of the text pins LOAD_FILE as the last attribute and leaves the inherited
    // ones before it open.
    EXPECT_TRUE (attributesOf (*editor).endsWith (" LOAD_FILE=\"TRUE\"")) << attributesOf (*editor);
    EXPECT_EQ (editor->getWidth(), 60);

    editor->setLoadFile (false);
    EXPECT_FALSE (attributesOf (*editor).contains ("LOAD_FILE"));
    // False is saved by leaving the attribute out. Loading must therefore turn a missing LOAD_FILE
    // into false, although a newly made editor starts with true; otherwise a switched-off setting
    // would come back on after a save and load.
    EXPECT_FALSE (loadItem<XControlCTLTextEditorComponent> (ctlTextEditorID, attributesOf (*editor))->isLoadFile());
    // The comparison is case-sensitive: lower-case "true" counts as false.
    EXPECT_FALSE (loadItem<XControlCTLTextEditorComponent> (ctlTextEditorID, " LOAD_FILE=\"true\"")->isLoadFile());

    auto textBox = ConcreteControlBench::make<XControlCTLTextBoxComponent> (ctlTextBoxID);
    EXPECT_FALSE (attributesOf (*textBox).contains ("TEXT_VT")) << "value type and conversion 0 are not written";
    EXPECT_FALSE (attributesOf (*textBox).contains ("HEX_CONV"));
    EXPECT_EQ (textBox->getWidth(), 100);
    EXPECT_EQ (textBox->getHeight(), 30);
    EXPECT_FALSE (textBox->isAvailable());

    // Values other than 0 are written, in the order TEXT_VT then HEX_CONV, so this text comes back
    // unchanged from the save below.
    auto loaded = loadItem<XControlCTLTextBoxComponent> (ctlTextBoxID, " TEXT_VT=\"3\" HEX_CONV=\"1\"");
    EXPECT_EQ (loaded->getTextValueType(), 3);
    EXPECT_EQ (loaded->getHexConversion(), 1);
    EXPECT_TRUE (attributesOf (*loaded).endsWith (" TEXT_VT=\"3\" HEX_CONV=\"1\"")) << attributesOf (*loaded);

    auto copy = ConcreteControlBench::make<XControlCTLTextBoxComponent> (ctlTextBoxID);
    loaded->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getTextValueType(), 3);

    // The capture has to exist before the two mismatched clones, because it is what receives their
    // messages.
    XLogCapture log (1);
    loaded->XobjectClone (*editor, true);
    editor->XobjectClone (*loaded, true);
    EXPECT_TRUE (log.hasMessage ("XControlCTLTextBoxComponent::XobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.hasMessage ("XControlCTLTextEditorComponent::XobjectClone: Invalid object type!"));
    // The editor was cloned into this text box, and the refusal must leave the target as it was:
    // the value type is still 3.
    EXPECT_EQ (loaded->getTextValueType(), 3);
}

TEST (ControlTextBoxComponent, TheTextBoxEntryHasNoKindOrNameAndTheLampMarkup)
{
    ConcreteControlBench bench;
    auto textBox = loadItem<XControlTextBoxComponent> (textBoxID, " COMP_ID=\"8\" NON_CONTROLLABLE=\"TRUE\"");
    EXPECT_EQ (ConcreteControlBench::make<XControlTextBoxComponent> (textBoxID)->getWidth(), 100);
    EXPECT_FALSE (ConcreteControlBench::make<XControlTextBoxComponent> (textBoxID)->isAvailable());

    // The counter passed in becomes the index in G_objectList and comes back one higher, so 1
    // gives G_objectList[1] and a counter of 2.
    const auto entry = webEntryOf (*textBox, 1);
    ASSERT_TRUE (entry.result);
    EXPECT_EQ (entry.objectCounter, 2);
    // The entry opens directly with the x coordinate. Other controls put objType and objName
    // there, as the preset button does with objType:"PresetButton".
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[1] =\n{\nx:")) << entry.script;
    EXPECT_FALSE (entry.script.contains ("objType")) << entry.script;
    EXPECT_FALSE (entry.script.contains ("objName")) << entry.script;
    EXPECT_TRUE (entry.script.endsWith ("\n};\n"));
    // The element IDs are built from COMP_ID, here 8, which gives the prefix X_8. The whole markup
    // is compared, including blanks and line ends.
    EXPECT_EQ (entry.page,
               "   <!-- Text Box -->\n"
               "   <div class=\"XLedObject\" id=\"X_8_Obj\" >\n"
               "   <div class=\"XLedOnMask\" id=\"X_8_OnMask\"></div>\n"
               "   <div class=\"XLedOffMask\" id=\"X_8_OffMask\"></div>\n"
               "   <div class=\"XLedValueHolder\" id=\"X_8_ValueHolder\">\n"
               "   <input class=\"XLedValue\" id=\"X_8_Value\" type=\"text\" readonly></div>\n"
               "   <div class=\"XControlOff\" id=\"X_8_Off\"></div>\n   </div>\n");
}

TEST (ControlTextBoxComponent, TheSchematicTextControlsAndThePresetUpdateWriteNoWebEntry)
{
    ConcreteControlBench bench;

    // Holding the three kinds by their base class lets one loop call them through the same virtual
    // interface.
    std::vector<std::unique_ptr<XControlBaseComponent>> controls;
    controls.push_back (ConcreteControlBench::make<XControlCTLTextBoxComponent> (ctlTextBoxID));
    controls.push_back (ConcreteControlBench::make<XControlCTLTextEditorComponent> (ctlTextEditorID));
    controls.push_back (ConcreteControlBench::make<XControlPresetUpdateComponent> (presetUpdateID));

    for (auto& control : controls)
    {
        ControlBench::bindControl (*control, 2);
        // Writing nothing counts as success here. The counter must stay at 5, since a number used
        // up without an entry would leave a gap in G_objectList for the next object.
        const auto entry = webEntryOf (*control, 5);
        EXPECT_TRUE (entry.result) << control->XgetObjectTypeID();
        EXPECT_EQ (entry.objectCounter, 5) << control->XgetObjectTypeID();
        EXPECT_TRUE (entry.script.isEmpty()) << entry.script;
        EXPECT_TRUE (entry.page.isEmpty());
    }
}

//==============================================================================
TEST (ControlPresetButtonComponent, ReadsAndWritesThePresetNumberAndName)
{
    ConcreteControlBench bench;

    struct Case
    {
        const char* name;
        const char* attributes;
        int number;
    };

    // Without the attribute the number is 1000, and that default is written out on saving too,
    // unlike the text box's zero values. 65535 is the largest number that fits in 16 bits.
    const Case cases[] =
    {
        { "absent", "", 1000 },
        { "largest", " PRESET_ID=\"65535\"", 65535 },
        { "plain", " PRESET_ID=\"12\"", 12 },
    };

    for (const auto& c : cases)
    {
        auto button = loadPresetButton (c.attributes);
        EXPECT_EQ (button->getPresetNumber(), c.number) << c.name;
        EXPECT_TRUE (attributesOf (*button).contains (" PRESET_ID=\"" + juce::String (c.number) + "\"")) << c.name;
    }

    // A number outside the field is refused, not wrapped onto another preset.
    for (const char* number : { "70000", "-1" })
    {
        // The load is called directly so that its return value can be checked. Cut to 16 bits,
        // 70000 would turn into 4464 and -1 into 65535, both of them valid preset numbers.
        auto refused = createObjectAs<XControlPresetButtonComponent> (presetButtonID);
        ASSERT_NE (refused, nullptr);
        EXPECT_FALSE (refused->XloadXML (*componentElement (juce::String (" PRESET_ID=\"") + number + "\""))) << number;
    }

    // Entities are decoded on loading and encoded again on saving, so the name in memory is the
    // plain A&B.
    auto named = loadPresetButton (" PRESET_NAME=\"A&amp;B\" PRESET_ID=\"3\"");
    EXPECT_EQ (named->getPresetName(), "A&B");
    EXPECT_TRUE (attributesOf (*named).endsWith (" PRESET_NAME=\"A&amp;B\" PRESET_ID=\"3\"")) << attributesOf (*named);

    auto copy = ConcreteControlBench::make<XControlPresetButtonComponent> (presetButtonID);
    named->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getPresetName(), "A&B");
    EXPECT_EQ (copy->getPresetNumber(), 3);

    XLogCapture log (1);
    // The temporary text box lives until the end of this full expression, so the reference passed
    // to XobjectClone stays valid for the whole call.
    named->XobjectClone (*ConcreteControlBench::make<XControlTextBoxComponent> (textBoxID), true);
    EXPECT_TRUE (log.hasMessage ("XControlPresetButtonComponent::XobjectClone: Invalid object type!"));
}

TEST (ControlPresetButtonComponent, ANewButtonAlwaysSendsAndShowsNoRangeRows)
{
    ConcreteControlBench bench;
    auto button = ConcreteControlBench::make<XControlPresetButtonComponent> (presetButtonID);

    EXPECT_EQ (button->getWidth(), 80);
    EXPECT_EQ (button->getHeight(), 40);
    EXPECT_TRUE (button->isForceSend());
    EXPECT_FALSE (button->isAvailable());
    EXPECT_EQ (button->getPresetNumber(), 1000);
    EXPECT_EQ (button->getPresetList(), nullptr) << "outside a project";

    // These rows are hidden by the preset button itself. Row 95 below must remain, which shows
    // that the button drops chosen rows and not the whole range group of its base.
    for (int row : { 23, 24, 25 })
        EXPECT_FALSE (showsRow (*button, row)) << row;

    EXPECT_TRUE (showsRow (*button, 95)) << "the base's other range row stays";
}

TEST (ControlPresetButtonComponent, WritesItsDevicesNumberAndPlainName)
{
    ConcreteControlBench bench;

    // The name passes through two encodings. XML entities are decoded on loading, giving A&B "x",
    // and the script then escapes just the quotes with a backslash. An &amp; in the script would
    // show up literally as text.
    auto button = loadPresetButton (" COMP_ID=\"6\" PRESET_NAME=\"A&amp;B &quot;x&quot;\" PRESET_ID=\"3\"");
    ControlBench::bindControl (*button, 2);
    auto entry = webEntryOf (*button, 1);

    ASSERT_TRUE (entry.result);
    EXPECT_TRUE (entry.script.startsWith ("G_objectList[1] =\n{\nobjType:\"PresetButton\", objName:\"X_6\", \n")) << entry.script;
    EXPECT_TRUE (entry.script.endsWith (",\npresetID:3, presetNameString:\"A&B \\\"x\\\"\"\n\n};\n")) << entry.script;
    EXPECT_EQ (entry.page,
               "   <!-- Preset Button -->\n"
               "   <div class=\"XPresetObject\" id=\"X_6_Obj\" >\n"
               "   <div class=\"XPresetNumber\" id=\"X_6_Number\"></div>\n"
               "   <div class=\"XPresetName\" id=\"X_6_Name\"></div>\n"
               "   <div class=\"XPresetAction\" id=\"X_6_Action\"></div>\n   </div>\n");

    // With the all-devices flag set, the device list comes before the preset fields. Addresses are
    // padded to twelve hex digits, so 0xAB is written as 0x0000000000AB.
    button->setAllDevices ({ 0xAB, 0xCDE }, { 1, 1 });
    button->XsetToAllDevices (true);
    entry = webEntryOf (*button);
    ASSERT_TRUE (entry.result);
    EXPECT_TRUE (entry.script.endsWith (",\ntoAllDevice:true, deviceList:[0x0000000000AB, 0x000000000CDE],\n"
                                        "presetID:3, presetNameString:\"A&B \\\"x\\\"\"\n\n};\n")) << entry.script;

    auto unbound = loadPresetButton (" COMP_ID=\"6\"");
    // The fake lookup supplies the message text by row number, so the test does not depend on the
    // wording of a real text table. It must be in place before the export asks for the message.
    XFakeTextLookup texts;
    XLogCapture log (1);
    entry = webEntryOf (*unbound, 4);
    EXPECT_FALSE (entry.result) << "a button that recalls nothing abandons the page";
    EXPECT_EQ (unbound->checkWebExport().getErrorMessage(), "message row 451");
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XControlPresetButtonComponent::XgenerateWebFiles: X_6: message row 451"));
    // The counter has already moved from 4 to 5 when the button refuses, so a caller cannot tell
    // from an unchanged counter that the entry failed; it has to look at the result.
    EXPECT_EQ (entry.objectCounter, 5);
    EXPECT_FALSE (entry.script.contains ("presetID"));
    EXPECT_TRUE (entry.page.isEmpty());
}

TEST (ControlPresetButtonComponent, FollowsThePresetListOfItsProject)
{
    ConcreteControlBench bench;
    XSettingsSandbox sandbox;
    auto project = createObjectAs<XProjectContainer> (projectID);
    ASSERT_NE (project, nullptr);
    // This is a plain pointer into the project. It must not be used after project.reset() further
    // down.
    auto* presets = project->XgetPresetContainer();
    ASSERT_NE (presets, nullptr);

    auto button = ConcreteControlBench::make<XControlPresetButtonComponent> (presetButtonID, project.get());
    EXPECT_EQ (button->getPresetList(), presets);
    button->setPresetNumber (3);
    XChangeCounter widget;
    button->addChangeListener (&widget);
    // Messages still queued from the setup are delivered here. The count of 1 checked below covers
    // everything since the listener was added, so it also requires that the setup told the widget
    // nothing.
    dispatchPendingMessages();

    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Morning", false));
    // The name is already new before any message is dispatched: the list updates the button
    // directly, while the widget hears of it later through the message queue.
    EXPECT_EQ (button->getPresetName(), "Morning");
    dispatchPendingMessages();
    EXPECT_EQ (widget.count, 1) << "the widget is told to show the new name";
    button->removeChangeListener (&widget);
    ASSERT_TRUE (presets->XmodifyProjectPresetName (3, "Evening"));
    EXPECT_EQ (button->getPresetName(), "Evening");
    ASSERT_TRUE (presets->XremoveProjectPresetData (3));
    EXPECT_EQ (button->getPresetName(), presets->XgetPresetName (3)) << "the list's name of a missing preset";
    EXPECT_NE (button->getPresetName(), "Evening");

    // A null list clears the name, as opposed to a list without this preset, which still supplies
    // a name of its own.
    button->XpresetsChanged (nullptr);
    EXPECT_EQ (button->getPresetName(), "");

    // The list goes with its project before the button.
    project.reset();
    EXPECT_EQ (button->getPresetList(), nullptr);
    button.reset();
}

TEST (ControlPresetButtonComponent, AButtonThatGoesFirstLeavesTheListIntact)
{
    ConcreteControlBench bench;
    XSettingsSandbox sandbox;
    auto project = createObjectAs<XProjectContainer> (projectID);
    ASSERT_NE (project, nullptr);

    auto button = ConcreteControlBench::make<XControlPresetButtonComponent> (presetButtonID, project.get());
    // The button must sign off from the list when it is destroyed. Otherwise the next change to
    // the presets would call into freed memory.
    button.reset();
    EXPECT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Night", false)) << "told no deleted button";
}
