/*
 * Pins down how a module preset stores its values and how it goes to XML and back. Each value is
 * filed under a 32-bit key of four bytes, from high to low the module type, channel, aux and
 * parameter, and the tests look values up by that key after writing, reading, copying, applying
 * and cloning. Presets are made by type ID through makePreset, and loadPreset adds a parse of XML
 * text. For refusals that are logged, the tests check the message as well as the unchanged state.
 */
#include "schematic/XModulePreset.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XModulePreset> makePreset (juce::uint16 id = 0)
    {
        auto preset = createObjectAs<XModulePreset> (XModulePreset::typeID);

        // The ID is set only on an object that was created; a failed creation goes back as null
        // for the caller to check.
        if (preset != nullptr)
            preset->XsetPresetID (id);

        return preset;
    }

    std::unique_ptr<XModulePreset> loadPreset (const juce::String& text)
    {
        auto preset = makePreset();
        auto element = juce::parseXML (text);
        // The && chain stops at the first null, so a failed creation or a parse error is reported
        // with the XML text instead of being dereferenced.
        EXPECT_TRUE (preset != nullptr && element != nullptr && preset->XloadXML (*element)) << text;
        return preset;
    }

    // Gives -1 for a key the preset lacks. An empty stored value converts to 0, so it can be told
    // from a missing one.
    int valueOf (const XModulePreset& preset, juce::uint32 key)
    {
        juce::var value;
        return preset.XgetValueByKey (key, value) ? (int) value : -1;
    }
}

//==============================================================================
TEST (ModulePreset, AValueIsWrittenAsAnEmptyElementWithItsTypeOnlyWhenNotInteger)
{
    struct Case
    {
        const char* name;
        juce::var value;
        const char* expected;
    };

    juce::MemoryBlock bytes ("\x01\xab", 2);

    // VT is left out for an integer and otherwise holds the type number: 1 boolean, 2 double, 3
    // text, 4 binary. Bytes are written as lower-case hex without separators.
    const Case cases[] =
    {
        { "integer", 10, "\n<DSP_V MT=\"2\" C=\"255\" A=\"1\" P=\"7\" V=\"10\"></DSP_V>" },
        { "boolean", true, "\n<DSP_V MT=\"2\" C=\"255\" A=\"1\" P=\"7\" VT=\"1\" V=\"1\"></DSP_V>" },
        { "double", 2.5, "\n<DSP_V MT=\"2\" C=\"255\" A=\"1\" P=\"7\" VT=\"2\" V=\"2.5\"></DSP_V>" },
        { "text, entity-encoded", "a<b & \"c\" 'd'>",
          "\n<DSP_V MT=\"2\" C=\"255\" A=\"1\" P=\"7\" VT=\"3\" V=\"a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;\"></DSP_V>" },
        { "binary", bytes, "\n<DSP_V MT=\"2\" C=\"255\" A=\"1\" P=\"7\" VT=\"4\" V=\"01ab\"></DSP_V>" },
    };

    for (const auto& c : cases)
    {
        XModulePresetValue value (2, 255, 1, 7, c.value);
        // One byte per address part: 2 << 24 | 255 << 16 | 1 << 8 | 7 = 0x02ff0107.
        EXPECT_EQ (value.getKey(), 0x02ff0107u) << c.name;

        juce::MemoryOutputStream stream;
        ASSERT_TRUE (value.writeElement (stream)) << c.name;
        EXPECT_EQ (stream.toString(), c.expected) << c.name;

        // Read back through a preset, as files are.
        auto preset = loadPreset ("<PRESET ID=\"1\">" + stream.toString() + "</PRESET>");
        auto* read = preset->findValue (0x02ff0107u);
        ASSERT_NE (read, nullptr) << c.name;
        EXPECT_EQ (read->getValueType(), value.getValueType()) << c.name;
        // Either comparison will do, because the types were compared just above.
        EXPECT_TRUE (read->getValue() == c.value || read->getValue().toString() == c.value.toString()) << c.name;
    }
}

TEST (ModulePreset, APresetIsWrittenWithItsIDAndItsValuesInKeyOrder)
{
    auto preset = makePreset (12);
    ASSERT_NE (preset, nullptr);
    // The higher key, 0x03000001, goes in first and 0x01000002 second. The output lists them the
    // other way round, so the order comes from the key and not from insertion.
    preset->XsetValue (3, 0, 0, 1, 9);
    preset->XsetValue (1, 0, 0, 2, 8);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (preset->XsaveXML (stream, true, false, false));
    EXPECT_EQ (stream.toString(), "\n<PRESET DEF_ID=\"230000\" ID=\"12\">"
                                  "\n<DSP_V MT=\"1\" C=\"0\" A=\"0\" P=\"2\" V=\"8\"></DSP_V>"
                                  "\n<DSP_V MT=\"3\" C=\"0\" A=\"0\" P=\"1\" V=\"9\"></DSP_V>"
                                  "\n</PRESET>");
}

TEST (ModulePreset, ReadingTakesTheAddressInEitherFormAndKeepsTheFirstOfTwoEqualKeys)
{
    XLogCapture log;
    // The first two elements share key 0x02010003, so the second is refused with a logged error.
    // The third spells out its address, which gives 0x04020109; its MT of 9 does not override
    // MOD_TYPE. OTHER is skipped. Loading still succeeds as a whole.
    auto preset = loadPreset ("<PRESET ID=\"7\">"
                              "<DSP_V MT=\"2\" C=\"1\" A=\"0\" P=\"3\" V=\"11\"/>"
                              "<DSP_V MT=\"2\" C=\"1\" A=\"0\" P=\"3\" V=\"22\"/>"
                              "<DSP_V MOD_DEF_NAME=\"Eq\" MOD_TYPE=\"4\" CHNL_ID=\"2\" AUX_ID=\"1\" PARAM_ID=\"9\" MT=\"9\"/>"
                              "<OTHER MT=\"5\"/>"
                              "</PRESET>");

    EXPECT_EQ (preset->XgetPresetID(), 7);
    EXPECT_EQ (preset->getNumValues(), 2);
    EXPECT_EQ (valueOf (*preset, 0x02010003u), 11) << "the first of the two";
    EXPECT_EQ (valueOf (*preset, 0x04020109u), 0) << "the long form, V absent reads empty";
    EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XaddValue: Error adding DSP value to preset"));
}

TEST (ModulePreset, SettingAnIDOutsideTheSlotsAndTheCurrentValuesKeepsTheOldOne)
{
    auto preset = makePreset (5);

    struct Case
    {
        int id;
        int expected;
    };

    // Slots run from 0 to 199, and 1000 stands for the current values. One preset goes through all
    // rows, so the refused IDs come first, while it still holds 5. A row whose two numbers differ
    // is a refusal, and the log check below relies on that.
    const Case cases[] = { { 200, 5 }, { 999, 5 }, { 65535, 5 }, { 199, 199 }, { 1000, 1000 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        XLogCapture log;
        preset->XsetPresetID ((juce::uint16) c.id);
        EXPECT_EQ (preset->XgetPresetID(), c.expected) << c.id;
        EXPECT_EQ (loggedAt (log, 1, "XModulePreset::XsetPresetID: Error Setting preset ID:" + juce::String (c.id)),
                   c.expected != c.id) << c.id;
    }
}

TEST (ModulePreset, AddingRemovingAndTakingValues)
{
    auto preset = makePreset();
    EXPECT_TRUE (preset->XisEmpty());

    EXPECT_TRUE (preset->XaddValue (std::make_unique<XModulePresetValue> (1, 2, 3, 4, 5)));
    EXPECT_TRUE (preset->XhasValue (1, 2, 3, 4));
    EXPECT_TRUE (preset->XhasValueByKey (0x01020304u));

    {
        XLogCapture log;
        // This constructor takes the packed key, which here equals address (1, 2, 3, 4). Adding
        // never replaces, so 6 is dropped and 5 stays; XsetValue further down is the call that
        // replaces.
        EXPECT_FALSE (preset->XaddValue (std::make_unique<XModulePresetValue> (0x01020304u, 6)));
        EXPECT_FALSE (preset->XaddValue (nullptr));
        EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XaddValue: Error adding DSP value to preset"));
        EXPECT_EQ (valueOf (*preset, 0x01020304u), 5);
    }

    EXPECT_TRUE (preset->XsetValue (1, 2, 3, 4, juce::var ("text")));
    EXPECT_EQ (preset->findValue (0x01020304u)->getValueType(), 3) << "the type follows the value";

    // Taking moves the value out, so the preset is empty afterwards and a second take gives null.
    auto taken = preset->XtakeValue (1, 2, 3, 4);
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->getValue().toString(), "text");
    EXPECT_TRUE (preset->XisEmpty());
    EXPECT_EQ (preset->XtakeValue (1, 2, 3, 4), nullptr);

    // The 42 shows whether a failed read writes to the caller's variable.
    juce::var untouched (42);
    EXPECT_FALSE (preset->XgetValue (1, 2, 3, 4, untouched));
    EXPECT_EQ ((int) untouched, 42);

    XLogCapture log;
    EXPECT_FALSE (preset->XremoveValue (0x01020304u));
    EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XremoveValue: Error removing DSP value from preset"));
}

TEST (ModulePreset, CopyingMakesTheKeysEqualAndApplyingOnlySetsKeysTheTargetHolds)
{
    auto source = makePreset (1);
    auto target = makePreset (2);
    source->XsetValue (2, 0, 0, 1, 10);
    source->XsetValue (3, 255, 0, 5, 20);
    target->XsetValue (2, 0, 0, 1, 1);
    target->XsetValue (2, 0, 0, 9, 2);

    auto copy = makePreset (3);
    copy->XsetValue (7, 7, 7, 7, 7);
    // XcopyPreset pulls from its argument and replaces the whole content: the value at 7, 7, 7, 7
    // goes and the two source keys come in. The ID is not part of the copy, so 3 stays.
    copy->XcopyPreset (*source);
    EXPECT_EQ (copy->getNumValues(), 2);
    EXPECT_FALSE (copy->XhasValue (7, 7, 7, 7));
    EXPECT_EQ (valueOf (*copy, 0x03ff0005u), 20);
    EXPECT_EQ (copy->XgetPresetID(), 3);

    XLogCapture log;
    // XapplyPreset works the other way, from this preset into its argument, and only overwrites
    // keys found there. Parameter 1 goes from 1 to 10, parameter 9 keeps its 2, and 0x03ff0005 is
    // logged and skipped.
    source->XapplyPreset (*target);
    EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XapplyPreset: Error applying preset value key:03ff0005"));
    EXPECT_EQ (valueOf (*target, 0x02000001u), 10) << "applied";
    EXPECT_EQ (valueOf (*target, 0x02000009u), 2) << "a key the preset lacks keeps its value";
    EXPECT_FALSE (target->XhasValueByKey (0x03ff0005u)) << "never added";
}

TEST (ModulePreset, ACloneCopiesTheIDAndEveryValue)
{
    auto source = makePreset (1000);
    source->XsetValue (2, 0, 0, 1, 10);
    source->XsetValue (2, 0, 0, 2, juce::var (1.5));

    auto target = makePreset (4);
    // Unlike XcopyPreset, a clone writes into its argument and takes the ID along, so 4 becomes
    // 1000.
    source->XobjectClone (*target, true);
    EXPECT_EQ (target->XgetPresetID(), 1000);
    EXPECT_EQ (target->getNumValues(), 2);
    EXPECT_EQ (target->findValue (0x02000002u)->getValueType(), 2);

    target->XsetValue (2, 0, 0, 1, 99);
    EXPECT_EQ (valueOf (*source, 0x02000001u), 10) << "values are copies";

    XLogCapture log;
    // A plain base object is not a preset and cannot take the values, so the clone logs an error.
    XBaseObject other;
    source->XobjectClone (other, true);
    EXPECT_TRUE (loggedAt (log, 1, "XModulePreset::XobjectClone: Invalid object type!"));
}
