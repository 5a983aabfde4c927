/*
 * Tests the controls that end up on hardware panels: what they save, which property rows they
 * show, how edits change them, and the binary records the mini controls write. A test first sets
 * up the fixture, which supplies the definitions and a recording message box, then loads a control
 * from attributes and, where a parameter matters, binds it to a module parameter. Edits go in
 * through numbered property rows and are read back from a freshly filled table, from the saved
 * attributes or from the control's getters. Record tests read the image buffer at fixed offsets.
 */
#include "panels/XControlCANControlComponent.h"
#include "panels/XControlMiniControlComponent.h"
#include "panels/XControlPelmaControlComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XObjectPropertyTable.h"

#include "XFakeMessageBoxPresenter.h"
#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    // Keys of property rows, used both to edit through XsetPropertyValue and to look up entries in
    // a filled table. They have to match the numbers the controls use for their rows, or a test
    // would address a different property.
    enum Row
    {
        maximumRow = 23,
        actionValueTextRow = 26,
        actionValueChoiceRow = 27,
        asActionRow = 28,
        invertRow = 32,
        labelRow = 33,
        showUnitRow = 95,
        wallControlTypeRow = 175,
        advanceOnlyRow = 179
    };

    // Type numbers for loadItem. The CAN button and dial share one class and differ only by
    // number, while the mini button and dial have a class each, so number and template argument
    // must be chosen together.
    constexpr int miniButton = 113000, miniDial = 113001, pelma = 113003, canButton = 113004, canDial = 113005;

    // Module MODE___0: parameter 1 "Mode" 0..4 with a name per value; parameter 2 "Level" 0..100.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"72\" NAME=\"MODE___0\" DESC=\"Mode\">"
        "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Mode\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"4\" MAP_STR=\"TRUE\""
        " STR_0=\"Zero\" STR_1=\"One\" STR_2=\"Two\" STR_3=\"Three\" STR_4=\"Four\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Level\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "</DEFINITION>";

    // The members are built in this order, the shipped definitions before the added module
    // library. Tests declare the fixture first, so the controls made after it are destroyed while
    // the definitions still exist.
    struct HardwareFixture
    {
        XScopedShippedDefinitions shipped;
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", moduleLibrary };
        XFakeMessageBoxPresenter boxes;

        template <typename ControlType>
        std::unique_ptr<ControlType> load (int typeID, const juce::String& attributes = {})
        {
            return loadItem<ControlType> (typeID, attributes);
        }

        /** Binds parameter p of module 7 on the device, channel c. */
        static void bind (XControlBaseComponent& control, int parameter, juce::uint64 deviceKey = 0x1122334455667788ull,
                          int channel = 0)
        {
            // Ownership passes from the holder of the derived type to one of the base type, which
            // is what the cache call is given; release() keeps the two from owning the object at
            // once. A failed ASSERT here returns from bind only, and the test goes on.
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("MODE___0");
            id->XsetComponentID (7);
            id->XsetModType (1);
            // Channel and parameter are cut to eight bits, so only 0 to 255 arrive unchanged; 260
            // would become 4.
            id->XsetChannelID ((juce::uint8) channel);
            id->XsetAuxID (2);
            id->XsetParamID ((juce::uint8) parameter);
            id->XsetDeviceID (deviceKey);
            std::unique_ptr<XDSPParameterID> held (id.release());
            ASSERT_TRUE (control.XupdateDSPParameterCache (held));
        }
    };

    // Fills a new table on each call, so rows fetched before an edit do not follow it. Call it
    // again after a change to see the current rows.
    std::unique_ptr<XObjectPropertyTable> rowsOf (XBaseObject& control)
    {
        auto table = std::make_unique<XObjectPropertyTable>();
        EXPECT_TRUE (control.XfillPropertyList (*table, true, true));
        return table;
    }

    // A row that is missing and a row that is present without a value both count as not shown.
    bool shows (const std::unique_ptr<XObjectPropertyTable>& table, int row)
    {
        const auto* entry = table->XgetEntry (row);
        return entry != nullptr && entry->XhasValue();
    }

    // Takes the first byte as the highest. The two bytes 0x01 0x02 give 1 * 256 + 2 = 258. The
    // result holds 32 bits, so size may be at most 4, beyond which the leading bytes would be
    // shifted out.
    juce::uint32 bigEndian (const juce::uint8* bytes, int size)
    {
        juce::uint32 value = 0;

        for (int i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];

        return value;
    }
}

//==============================================================================
TEST (HardwarePanelControls, ACANControlKeepsItsNumberAndHidesTheUnitRow)
{
    HardwareFixture f;
    auto dial = f.load<XControlCANControlComponent> (canDial, " CONTROL_ID=\"3\"");
    EXPECT_EQ (dial->getControlNumber(), 3);
    // Comparing only the end keeps the test free of the attributes written before the control's
    // own.
    EXPECT_TRUE (savedAttributes (*dial).endsWith (" CONTROL_ID=\"3\"")) << savedAttributes (*dial);
    EXPECT_FALSE (shows (rowsOf (*dial), showUnitRow));

    auto button = f.load<XControlCANControlComponent> (canButton);
    EXPECT_FALSE (savedAttributes (*button).contains ("CONTROL_ID")) << "0 is not written";

    // The dial is the source and the button the target. Both are the same class, so the number is
    // copied although their type numbers differ.
    dial->XobjectClone (*button, true);
    EXPECT_EQ (button->getControlNumber(), 3);

    auto other = f.load<XControlPelmaControlComponent> (pelma);
    // The capture has to exist before the clone call, since it is the log message that shows the
    // mismatched type was noticed.
    XLogCapture log;
    dial->XobjectClone (*other, true);
    EXPECT_TRUE (log.hasMessage ("XControlCANControlComponent::XobjectClone: Invalid object type!"));
}

TEST (HardwarePanelControls, AMiniControlSavesItsLabelEncodedAndOnlyANumberAboveZero)
{
    HardwareFixture f;
    auto button = f.load<XControlMiniButtonComponent> (miniButton, " CONTROLLER_ID=\"0\" MINI_LABEL=\"Button 1\"");
    EXPECT_TRUE (savedAttributes (*button).endsWith (" MINI_LABEL=\"Button 1\"")) << savedAttributes (*button);

    // An ampersand and quotes are the characters that would break an attribute if they were
    // written unescaped.
    button->XsetControlLabel ("A & \"B\"");
    button->setControllerNumber (4);
    const auto text = savedAttributes (*button);
    EXPECT_TRUE (text.endsWith (" CONTROLLER_ID=\"4\" MINI_LABEL=\"A &amp; &quot;B&quot;\"")) << text;

    // The saved text is fed back as the attributes of a new button, so escaping and unescaping
    // must cancel out for the label to match.
    auto again = f.load<XControlMiniButtonComponent> (miniButton, text);
    EXPECT_EQ (again->getLabel(), "A & \"B\"");
    EXPECT_EQ (again->getControllerNumber(), 4);

    const auto rows = rowsOf (*again);
    EXPECT_EQ (rows->XgetEntry (labelRow)->XgetValue().toString(), "A & \"B\"");
    EXPECT_FALSE (shows (rows, showUnitRow));
    EXPECT_FALSE (shows (rows, maximumRow)) << "a button has no range rows";
    EXPECT_TRUE (shows (rowsOf (*f.load<XControlMiniDialComponent> (miniDial)), maximumRow)) << "a dial keeps them";
}

TEST (HardwarePanelControls, AMiniButtonSwitchedToActionTakesTheMinimumAndBackUnsets)
{
    HardwareFixture f;
    auto button = f.load<XControlMiniButtonComponent> (miniButton);
    // Parameter 2 has the range 0 to 100, so taking the minimum shows as 0, which differs from the
    // -1 of an unset value.
    HardwareFixture::bind (*button, 2);

    EXPECT_TRUE (button->XsetPropertyValue (asActionRow, "Act as action button"));
    EXPECT_TRUE (button->isAction());
    EXPECT_EQ (button->XgetValueField(), 0);
    EXPECT_FALSE (button->XsetPropertyValue (asActionRow, "Act as action button")) << "unchanged";
    EXPECT_EQ (rowsOf (*button)->XgetEntry (asActionRow)->XgetValue().toString(), "Act as action button");
    // This parameter has no value names, so the action value is edited as text; a parameter with
    // names offers the choice row.
    EXPECT_TRUE (shows (rowsOf (*button), actionValueTextRow));

    EXPECT_TRUE (button->XsetPropertyValue (asActionRow, "Act as toggle button"));
    // Leaving the action mode drops the stored value, so a later switch to action starts from the
    // minimum again.
    EXPECT_EQ (button->XgetValueField(), -1);
    EXPECT_FALSE (shows (rowsOf (*button), actionValueTextRow));

    EXPECT_TRUE (button->XsetPropertyValue (invertRow, true));
    EXPECT_TRUE (savedAttributes (*button).endsWith (" REVERSE=\"1\"")) << savedAttributes (*button);
}

TEST (HardwarePanelControls, AValueNameChoosesTheValueBeforeItsIdentifier)
{
    HardwareFixture f;
    auto button = f.load<XControlMiniButtonComponent> (miniButton, " AS_ACTION=\"TRUE\"");
    HardwareFixture::bind (*button, 1);

    const auto rows = rowsOf (*button);
    ASSERT_TRUE (shows (rows, actionValueChoiceRow));
    // The identifiers are the values plus one: values 0 to 4 become 1 to 5. "Two" therefore has
    // identifier 3 but has to store the value 2, and an identifier mistaken for a value would
    // store 3.
    EXPECT_EQ (rows->XgetEntry (actionValueChoiceRow)->XgetChoiceValues(), juce::Array<int> ({ 1, 2, 3, 4, 5 }));

    EXPECT_TRUE (button->XsetPropertyValue (actionValueChoiceRow, "Two")) << "identifier 3";
    EXPECT_EQ (button->XgetValueField(), 2);
    EXPECT_FALSE (button->XsetPropertyValue (actionValueChoiceRow, "Two"));
    // A name that is not in the list is refused, and the value chosen before stays.
    EXPECT_FALSE (button->XsetPropertyValue (actionValueChoiceRow, "Eleven"));
    EXPECT_EQ (button->XgetValueField(), 2);
}

//==============================================================================
TEST (HardwarePanelControls, OptionsSplitAtCommasOutsideSingleQuotes)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::StringArray options;
    };

    // Quotes protect a comma but remain part of the piece. Pieces are kept even when empty, so
    // ",a," gives three.
    const Case cases[] =
    {
        { "quoted comma", "'Low,Mid',High", { "'Low,Mid'", "High" } },
        { "plain", "Low,Mid,High", { "Low", "Mid", "High" } },
        { "empty pieces", ",a,", { "", "a", "" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XControlPelmaControlComponent::splitOptions (c.text), c.options) << c.name;

    HardwareFixture f;
    auto item = f.load<XControlPelmaControlComponent> (pelma, " OPT_STR=\"'Low,Mid',High\" ACTION_TYPE=\"2\"");
    EXPECT_EQ (item->getOptions().size(), 2);
    EXPECT_TRUE (item->isForceSend()) << "an action item always sends";
    // The apostrophes are escaped on saving, while the options in memory keep them as typed.
    EXPECT_TRUE (savedAttributes (*item).endsWith (" ACTION_TYPE=\"2\" OPT_STR=\"&apos;Low,Mid&apos;,High\"")) << savedAttributes (*item);

    // Empty text means no options at all, not a single empty one as splitting at commas might
    // suggest.
    item->XsetOptionText ({});
    EXPECT_TRUE (item->getOptions().isEmpty());
}

TEST (HardwarePanelControls, AGenericWallItemNamesItsValuesByItsOptions)
{
    HardwareFixture f;
    auto item = f.load<XControlPelmaControlComponent> (pelma, " OPT_STR=\"Low,Mid,High\" MIN=\"0\" MAX=\"4\" STEP=\"1\"");
    item->XaddGenericParameterID();
    item->XsetMinimumValue (0);
    item->XsetMaximumValue (4);
    item->XsetStepValue (1);

    // With minimum 0 and step 1 the value is also the option's index: 0 gives "Low" and 2 gives
    // "High". Value 3 is still in the range up to 4 but has no option, so the base class's text is
    // used.
    EXPECT_EQ (item->XgetValueText (2), "High");
    EXPECT_EQ (item->XgetValueText (0), "Low");
    // The qualified call bypasses the override and gives the base text to compare with, whatever
    // its format is.
    EXPECT_EQ (item->XgetValueText (3), item->XControlBaseComponent::XgetValueText (3)) << "past the options";
    EXPECT_EQ (item->XgetMapStringList(), juce::StringArray ({ "Low", "Mid", "High" }));

    // A value's place among the options is counted in steps from the minimum, and with step 0
    // there is no such place.
    item->XsetStepValue (0);
    EXPECT_EQ (item->XgetValueText (1), item->XControlBaseComponent::XgetValueText (1)) << "no step names nothing";
}

TEST (HardwarePanelControls, AListKindOverMoreThanSixtyFourValuesIsRefusedWithAWarning)
{
    HardwareFixture f;
    auto item = f.load<XControlPelmaControlComponent> (pelma, " ACTION_TYPE=\"1\"");
    HardwareFixture::bind (*item, 2);

    // The range now runs up to 100, too long for a list. The refusal returns false, leaves the
    // earlier kind in place and puts its text into the recording presenter.
    item->XsetMaximumValue (100);
    EXPECT_FALSE (item->XsetPropertyValue (wallControlTypeRow, 5));
    EXPECT_EQ (item->getItemKind(), XControlPelmaControlComponent::toggleItem);
    ASSERT_EQ (f.boxes.shown.size(), 1u);
    EXPECT_EQ (f.boxes.shown.front().message, "Selection list has too many values. Max supported items : 64");

    item->XsetMaximumValue (64);
    EXPECT_TRUE (item->XsetPropertyValue (wallControlTypeRow, 5));
    EXPECT_EQ (item->getItemKind(), XControlPelmaControlComponent::listItem);
    EXPECT_EQ (item->XgetValueField(), -1);

    // The numbers of this row are not those of the ACTION_TYPE attribute: an action is 3 here but
    // 2 in the file. Becoming an action also replaces the unset -1 by the minimum 0.
    EXPECT_TRUE (item->XsetPropertyValue (wallControlTypeRow, 3)) << "action";
    EXPECT_EQ (item->XgetValueField(), 0) << "the effective minimum";
    EXPECT_TRUE (item->isForceSend());
    EXPECT_FALSE (item->XsetPropertyValue (wallControlTypeRow, 1)) << "no kind is no change";

    const auto rows = rowsOf (*item);
    EXPECT_EQ ((int) rows->XgetEntry (wallControlTypeRow)->XgetValue(), 3);
    EXPECT_TRUE (shows (rows, advanceOnlyRow));
    EXPECT_FALSE (shows (rows, maximumRow)) << "only a slider shows its range";
}

//==============================================================================
TEST (HardwarePanelControls, AMiniControlWritesOneBigEndianRecordPerParameter)
{
    HardwareFixture f;
    auto button = f.load<XControlMiniButtonComponent> (miniButton, " CONTROLLER_ID=\"9\" REVERSE=\"1\" VALUE=\"3\"");
    HardwareFixture::bind (*button, 2, 0x1122334455667788ull, 5);
    XHalvoranMiniPanelConfig image;

    // The empty device list makes the control use the device of its own binding, so one parameter
    // gives one record of 64 bytes.
    ASSERT_TRUE (button->XwriteMiniPanelRecords ({}, image));
    ASSERT_EQ (image.getUsedSize(), 64);

    int length = 0;
    const auto* r = image.XgetImageBuffer (length);
    // The device key takes eight bytes and is read as two halves, because bigEndian returns 32
    // bits. After it come the module in bytes 8 and 9, the module type in 10, the name in 11 to
    // 18, then channel, auxiliary number and parameter in 19 to 21, four numbers of four bytes
    // from 22 to 37, the controller number in 38 and the reverse flag in 39.
    EXPECT_EQ (bigEndian (r, 4), 0x11223344u);
    EXPECT_EQ (bigEndian (r + 4, 4), 0x55667788u);
    EXPECT_EQ (bigEndian (r + 8, 2), 7u) << "module";
    EXPECT_EQ (r[10], 1) << "MT";
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) r + 11, 8), "MODE___0") << "eight bytes, no terminator";
    EXPECT_EQ (r[19], 5);
    EXPECT_EQ (r[20], 2);
    EXPECT_EQ (r[21], 2);
    EXPECT_EQ (bigEndian (r + 22, 4), 100u) << "maximum";
    EXPECT_EQ (bigEndian (r + 26, 4), 0u) << "minimum";
    EXPECT_EQ (bigEndian (r + 30, 4), 1u) << "step";
    EXPECT_EQ (bigEndian (r + 34, 4), 3u) << "value";
    EXPECT_EQ (r[38], 9);
    EXPECT_EQ (r[39], 1);

    // The unused tail of 24 bytes is filled with ones, the same filler an unbound control writes
    // for its whole record.
    for (int i = 40; i < 64; ++i)
        EXPECT_EQ (r[i], 0xFF) << i;
}

TEST (HardwarePanelControls, AShortOwnerNameIsPaddedAndAnUnboundControlWritesOnes)
{
    HardwareFixture f;
    auto dial = f.load<XControlMiniDialComponent> (miniDial);
    XHalvoranMiniPanelConfig image;

    ASSERT_TRUE (dial->XwriteMiniPanelRecords ({}, image));
    int length = 0;
    const auto* r = image.XgetImageBuffer (length);
    EXPECT_EQ (image.getUsedSize(), 64);
    EXPECT_TRUE (std::all_of (r, r + 64, [] (juce::uint8 b) { return b == 0xFF; }));

    auto bound = f.load<XControlMiniDialComponent> (miniDial);
    auto id = std::make_unique<XDSPTavrinParameterID>();
    id->XsetModuleName ("ABC");
    std::unique_ptr<XDSPParameterID> held (id.release());
    bound->XupdateDSPParameterCache (held);
    // Writing appends, so this second record starts at byte 64 and its name at 64 + 11 = 75.
    ASSERT_TRUE (bound->XwriteMiniPanelRecords ({}, image));
    // The length 8 is given because the expected bytes contain zeros: three letters and five bytes
    // of padding.
    EXPECT_EQ (juce::MemoryBlock (r + 64 + 11, 8), juce::MemoryBlock ("ABC\0\0\0\0\0", 8));
}

TEST (HardwarePanelControls, AControlForAllDevicesWritesItsParametersDeviceByDevice)
{
    HardwareFixture f;
    auto dial = f.load<XControlMiniDialComponent> (miniDial);
    HardwareFixture::bind (*dial, 1, 1, 0);
    // A second binding is added beside the first and does not replace it, so the dial now has two
    // parameters.
    HardwareFixture::bind (*dial, 2, 1, 1);
    dial->XsetToAllDevices (true);
    XHalvoranMiniPanelConfig image;

    // Three devices times two parameters make six records. The listed keys stand in for the key 1
    // of the bindings.
    ASSERT_TRUE (dial->XwriteMiniPanelRecords ({ 10, 20, 30 }, image));
    ASSERT_EQ (image.getUsedSize(), 6 * 64);

    int length = 0;
    const auto* r = image.XgetImageBuffer (length);
    juce::StringArray order;

    for (int i = 0; i < 6; ++i)
        order.add (juce::String (bigEndian (r + 64 * i + 4, 4)) + "/" + juce::String (r[64 * i + 21]));

    EXPECT_EQ (order, juce::StringArray ({ "10/1", "10/2", "20/1", "20/2", "30/1", "30/2" }));
}

TEST (HardwarePanelControls, TheLastRecordFitsAndAFurtherBoundOneFailsTheWrite)
{
    HardwareFixture f;
    auto dial = f.load<XControlMiniDialComponent> (miniDial);
    HardwareFixture::bind (*dial, 2);
    XHalvoranMiniPanelConfig image;
    // The used size becomes 15360 - 64 = 15296, which is 239 records, so exactly one more fits.
    image.XsetDataSize (XHalvoranMiniPanelConfig::imageSize - 64);

    EXPECT_TRUE (dial->XwriteMiniPanelRecords ({}, image)) << "the 240th record";
    EXPECT_EQ (image.getUsedSize(), 15360);
    // A failed write leaves the used size as it was, so the records already in the image stay
    // countable.
    EXPECT_FALSE (dial->XwriteMiniPanelRecords ({}, image)) << "the device would lose the control";
    EXPECT_EQ (image.getUsedSize(), 15360);

    auto unbound = f.load<XControlMiniDialComponent> (miniDial);
    // Even with the image full an unbound control reports success, because there is no binding
    // that could get lost.
    EXPECT_TRUE (unbound->XwriteMiniPanelRecords ({}, image)) << "an empty record is no loss";
}
