/*
 * Checks the list of third-party controls: how an entry writes its identity as a binding line,
 * follows a remapped device and survives saving, loading and cloning, and how the list admits,
 * finds, renames and sorts entries. The list addresses an entry by the value of its parameter
 * identity, so the tests build a new equal identity with makeIdentity() whenever they need to
 * reach one. ControlList supplies the fixture, the texts and the list together, and its add()
 * bypasses the XcanAddControl check. Refusals are told apart by the message row they leave in the
 * caller's string.
 */
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"

#include "XContainerTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

namespace
{
    // Two identities made with the same arguments are equal, and those with different parameters
    // are not. Tests often pass the dereferenced temporary, which dies at the end of that
    // statement, so an entry has to keep its own copy.
    std::unique_ptr<XDSPTavrinParameterID> makeIdentity (juce::uint8 parameter, juce::uint16 permanentID = 7,
                                                        juce::uint8 moduleType = 3)
    {
        auto identity = std::make_unique<XDSPTavrinParameterID>();
        identity->XsetDeviceID (0x1A2B);
        identity->XsetDevicePermID (permanentID);
        identity->XsetComponentID (12);
        identity->XsetModuleName ("GAIN___0");
        identity->XsetModType (moduleType);
        identity->XsetChannelID (0);
        identity->XsetAuxID (1);
        identity->XsetParamID (parameter);
        return identity;
    }

    /** A 3rd party control list with the texts of the fake table. */
    struct ControlList
    {
        // The entry is fully set up before the list takes ownership of it. The returned pointer is
        // borrowed and must not be used once the entry has been removed.
        XProjectThirdPartyControlComponent* add (const juce::String& name, const XDSPParameterID& identity, int precision = 0)
        {
            auto entry = createObjectAs<XProjectThirdPartyControlComponent> (PanelTypes::thirdPartyEntry, list.get());
            entry->XsetName (name);
            entry->XsetParameterID (identity);
            entry->XsetPrecision (precision);
            auto* added = entry.get();
            list->XaddChild (std::move (entry));
            return added;
        }

        // Members are built from top to bottom and destroyed in reverse, so the fixture and the
        // text table are in place before the list is created and outlive it.
        PanelFixture fixture;
        XFakeTextLookup texts;
        std::unique_ptr<XProjectThirdPartyControlContainer> list {
            createObjectAs<XProjectThirdPartyControlContainer> (PanelTypes::thirdPartyList) };
        juce::String message;
    };

    // A refused write is recorded without ending the test, so the text comparison still runs and
    // shows what was written.
    juce::String bindingLine (const XProjectThirdPartyControlComponent& entry)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (entry.XwriteDSPBindingLine (stream));
        return stream.toString();
    }
}

//==============================================================================
TEST (ProjectThirdPartyControlComponent, WritesItsBindingLineWithThePaddedNameAndTheDeviceInHex)
{
    ControlList controls;
    // Mixer has 5 characters and gets 27 blanks to reach 32, and the device number is filled up to
    // 12 hex digits. MOD carries the component ID, 12, while the permanent ID of 7 does not appear
    // in the line at all.
    auto* entry = controls.add ("Mixer", *makeIdentity (5), 2);

    EXPECT_EQ (bindingLine (*entry),
               "<DSP CONTROL_ID=\"Mixer                           \" DEV=\"0x000000001A2B\" NAME=\"GAIN___0\""
               " MT=\"3\" MOD=\"12\" CH=\"0\" AUX=\"1\" PARAM=\"5\" PRECISION=\"2\"></DSP>\n");
}

TEST (ProjectThirdPartyControlComponent, PadsShortNamesTo32CharactersAndEncodesTheNames)
{
    struct Case
    {
        const char* name;
        juce::String entryName;
        juce::String moduleName;
        juce::String controlID;
        juce::String ownerName;
    };

    // Longer than the 32 columns, to show that padding sets a minimum width and never cuts a name.
    const juce::String forty = juce::String::repeatedString ("x", 40);

    // In the markup case the four characters A, quote, B and less-than get 28 blanks first and are
    // then encoded. The text in the file is longer than 32 characters, but a reader that decodes
    // it gets exactly 32 back.
    const Case cases[] =
    {
        { "five characters", "Mixer", "M", "Mixer" + juce::String::repeatedString (" ", 27), "M" },
        { "forty characters stay whole", forty, "M", forty, "M" },
        { "exactly 32", juce::String::repeatedString ("y", 32), "M", juce::String::repeatedString ("y", 32), "M" },
        { "markup is padded, then encoded", "A\"B<", "x\"y",
          "A&quot;B&lt;" + juce::String::repeatedString (" ", 28), "x&quot;y" },
    };

    ControlList controls;

    for (const auto& c : cases)
    {
        auto identity = makeIdentity (5);
        identity->XsetModuleName (c.moduleName);
        auto* entry = controls.add (c.entryName, *identity);

        const auto line = bindingLine (*entry);
        // The value is cut out up to the quote before DEV. This works for names with quotes too,
        // because those are written as entities and cannot end the attribute early.
        EXPECT_EQ (line.fromFirstOccurrenceOf ("CONTROL_ID=\"", false, false).upToFirstOccurrenceOf ("\" DEV=", false, false),
                   c.controlID) << c.name;
        EXPECT_EQ (line.fromFirstOccurrenceOf ("NAME=\"", false, false).upToFirstOccurrenceOf ("\" MT=", false, false),
                   c.ownerName) << c.name;
        // Parsing the whole line proves that neither name can break the markup, which the two
        // comparisons of cut-out pieces would not show.
        EXPECT_NE (juce::parseXML (line), nullptr) << c.name << ": the line stays well-formed";
    }
}

TEST (ProjectThirdPartyControlComponent, ReportsARefusedLine)
{
    ControlList controls;
    auto* entry = controls.add ("Mixer", *makeIdentity (5));
    XRefusingOutputStream stream (0);

    EXPECT_FALSE (entry->XwriteDSPBindingLine (stream));
    EXPECT_EQ (stream.getAttempts(), 1) << "one write for the whole line";
}

TEST (ProjectThirdPartyControlComponent, TakesTheMappedDeviceOfItsPermanentIdentifier)
{
    // The table leads from a permanent ID to the current device number. An entry with permanent ID
    // 7 thus moves from 0x1A2B to 0xBEEF, while the ID 9 belongs to no entry here.
    const std::map<juce::uint16, juce::uint64> mapped { { 7, 0xBEEF }, { 9, 0xCAFE } };

    struct Case
    {
        const char* name;
        juce::uint16 permanentID;
        bool remapped;
        juce::uint64 device;
    };

    // The result says whether a new device was found. An ID missing from the table and the ID 0
    // both answer false and leave the device number as it was.
    const Case cases[] =
    {
        { "in the table", 7, true, 0xBEEF },
        { "not in the table", 8, false, 0x1A2B },
        { "no permanent identifier", 0, false, 0x1A2B },
    };

    ControlList controls;

    for (const auto& c : cases)
    {
        auto* entry = controls.add ("E" + juce::String (c.permanentID), *makeIdentity (5, c.permanentID));
        EXPECT_EQ (entry->XremapDeviceID (mapped), c.remapped) << c.name;
        EXPECT_EQ (entry->XgetParameterID().XgetDeviceID(), c.device) << c.name;
    }
}

TEST (ProjectThirdPartyControlComponent, SavesAndLoadsItsIdentityAndPrecision)
{
    ControlList controls;
    // The angle brackets in the name force encoding and decoding on the way through the file, and
    // the precision of -2 shows that the sign is kept.
    auto* entry = controls.add ("Zone <1>", *makeIdentity (5), -2);

    const auto text = savedElement (*entry);
    EXPECT_TRUE (text.startsWith ("\n<THIRD_PARTY_CONTROL_OBJECT DEF_ID=\"78105\"")) << text;
    EXPECT_TRUE (text.endsWith ("\n</THIRD_PARTY_CONTROL_OBJECT>")) << text;

    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr) << text;
    auto reloaded = createObjectAs<XProjectThirdPartyControlComponent> (PanelTypes::thirdPartyEntry);
    ASSERT_TRUE (reloaded->XloadXML (*element));

    EXPECT_EQ (reloaded->XgetName(), "Zone <1>");
    EXPECT_EQ (reloaded->getPrecision(), -2);
    // Comparing the two binding lines checks the device, module, channel and parameter fields in
    // one step, and the name and precision once more.
    EXPECT_EQ (bindingLine (*reloaded), bindingLine (*entry));

    element->removeAttribute ("PRECISION");
    auto withoutPrecision = createObjectAs<XProjectThirdPartyControlComponent> (PanelTypes::thirdPartyEntry);
    // The value 4 is set beforehand to show that loading without the attribute actively resets the
    // precision to 0 and does not just leave it alone.
    withoutPrecision->XsetPrecision (4);
    ASSERT_TRUE (withoutPrecision->XloadXML (*element));
    EXPECT_EQ (withoutPrecision->getPrecision(), 0);
}

TEST (ProjectThirdPartyControlComponent, CopiesItsIdentityAndPrecisionIntoAnotherEntryOnly)
{
    ControlList controls;
    auto* entry = controls.add ("Mixer", *makeIdentity (5), 3);

    auto copy = createObjectAs<XProjectThirdPartyControlComponent> (PanelTypes::thirdPartyEntry);
    entry->XobjectClone (*copy, true);
    EXPECT_EQ (copy->XgetName(), "Mixer");
    EXPECT_EQ (copy->getPrecision(), 3);
    // The identities are compared by value, so the clone may, and should, hold an object of its
    // own.
    EXPECT_TRUE (copy->XgetParameterID().XisEqual (entry->XgetParameterID()));

    XLogCapture log;
    // A plain named component has no place for an identity or a precision. Cloning into it does
    // not throw; the mismatch shows up only as a log line.
    XNamedComponent other;
    entry->XobjectClone (other, true);
    EXPECT_TRUE (log.hasMessage ("XProjectThirdPartyControlComponent::XobjectClone: Invalid object type!"));
}

//==============================================================================
TEST (ProjectThirdPartyControlContainer, AddsOnlyNewParametersOfTheProtocolsModuleTypes)
{
    ControlList controls;
    controls.add ("Listed", *makeIdentity (5));

    // Its parameter 6 is not in the list, so the refusal can come only from module type 1, not
    // from a duplicate.
    const auto moduleTypeOne = makeIdentity (6, 7, 1);
    const auto listed = makeIdentity (5);
    const auto fresh = makeIdentity (6);
    const auto otherChannel = makeIdentity (5);
    // Everything but the channel equals the listed identity, and that one difference is enough to
    // make it a new control.
    otherChannel->XsetChannelID (1);

    struct Case
    {
        const char* name;
        const XDSPParameterID* identity;
        bool accepted;
        juce::String message;
    };

    // A missing identity and a wrong module type share row 270; a duplicate has its own, 271.
    const Case cases[] =
    {
        { "no identity", nullptr, false, "message row 270" },
        { "module type 1", moduleTypeOne.get(), false, "message row 270" },
        { "already listed", listed.get(), false, "message row 271" },
        { "another parameter", fresh.get(), true, "untouched" },
        { "another channel", otherChannel.get(), true, "untouched" },
    };

    for (const auto& c : cases)
    {
        // Resetting the text for each case shows that an accepted control leaves the caller's
        // message alone. The message is therefore meaningful only after a refusal.
        controls.message = "untouched";
        EXPECT_EQ (controls.list->XcanAddControl (c.identity, controls.message), c.accepted) << c.name;
        EXPECT_EQ (controls.message, c.message) << c.name;
    }
}

TEST (ProjectThirdPartyControlContainer, RemovesTheEntryOfAParameter)
{
    ControlList controls;
    controls.add ("First", *makeIdentity (5));
    controls.add ("Second", *makeIdentity (6));

    // The argument is a newly made identity, not the one given to add(), so the entry must be
    // found by comparing values.
    EXPECT_TRUE (controls.list->XremoveControl (*makeIdentity (5), controls.message));
    EXPECT_EQ (controls.list->XgetChildCount(), 1);
    // One child is left, yet number 2 still leads to Second. The argument is therefore not a
    // position in the list, and removing an entry does not renumber the others.
    EXPECT_EQ (controls.list->XgetChildName (2), "Second");

    // Repeating the removal finds nothing, answers row 272 and leaves the other entry in place.
    EXPECT_FALSE (controls.list->XremoveControl (*makeIdentity (5), controls.message));
    EXPECT_EQ (controls.message, "message row 272");
    EXPECT_EQ (controls.list->XgetChildCount(), 1);
}

TEST (ProjectThirdPartyControlContainer, RenamesAnEntryUnderTheListsUniqueNames)
{
    struct Case
    {
        const char* name;
        juce::uint8 parameter;
        juce::String newName;
        bool renamed;
        juce::String message;
        juce::String firstName;
    };

    // The order of the refusals can be read from the rows: unlisted 273, empty 274, taken 275. An
    // entry's own name is accepted and changes nothing.
    const Case cases[] =
    {
        { "not listed", 9, "New", false, "message row 273", "First" },
        { "an empty name", 5, "", false, "message row 274", "First" },
        { "its own name", 5, "First", true, "untouched", "First" },
        { "another entry's name", 5, "Second", false, "message row 275", "First" },
        { "a free name", 5, "Main", true, "untouched", "Main" },
    };

    for (const auto& c : cases)
    {
        // A new list for each case keeps the successful rename to Main from affecting another
        // case.
        ControlList controls;
        auto* first = controls.add ("First", *makeIdentity (5));
        controls.add ("Second", *makeIdentity (6));
        controls.list->XsetModifiedState (false);
        controls.message = "untouched";

        EXPECT_EQ (controls.list->XrenameControl (*makeIdentity (c.parameter), c.newName, controls.message), c.renamed) << c.name;
        EXPECT_EQ (controls.message, c.message) << c.name;
        EXPECT_EQ (first->XgetName(), c.firstName) << c.name;
    }

    // Follows the name table through a rename: First becomes Main, so Later may not become Main
    // but may become First. A rename that updated only the entry and not the table would fail one
    // of the two checks.
    ControlList controls;
    controls.add ("First", *makeIdentity (5));
    ASSERT_TRUE (controls.list->XrenameControl (*makeIdentity (5), "Main", controls.message));
    controls.add ("Later", *makeIdentity (6));
    EXPECT_FALSE (controls.list->XrenameControl (*makeIdentity (6), "Main", controls.message))
        << "the new name is taken in the list's table";
    EXPECT_TRUE (controls.list->XrenameControl (*makeIdentity (6), "First", controls.message))
        << "the old name is free again";
}

TEST (ProjectThirdPartyControlContainer, CollectsTheEntriesSortedByNameOrDevice)
{
    ControlList controls;
    auto* b = controls.add ("b", *makeIdentity (1, 300));
    // 65535 is the largest 16-bit number; read as signed it would be -1 and sort before 2 instead
    // of last.
    auto* a = controls.add ("a", *makeIdentity (2, 65535));
    auto* capital = controls.add ("B", *makeIdentity (3, 300));
    auto* c = controls.add ("c", *makeIdentity (4, 2));

    juce::Array<XProjectThirdPartyControlComponent*> byName;
    controls.list->XcollectControls (byName, true);
    // Capital B comes before a because the comparison goes by character code. The additional
    // parentheses keep the commas inside the braces from being taken as separate macro arguments.
    EXPECT_EQ (byName, (juce::Array<XProjectThirdPartyControlComponent*> { capital, a, b, c }));

    juce::Array<XProjectThirdPartyControlComponent*> byDevice;
    controls.list->XcollectControls (byDevice, false);
    EXPECT_EQ (byDevice, (juce::Array<XProjectThirdPartyControlComponent*> { c, b, capital, a }))
        << "unsigned, equal ones in child order";

    // Both comparisons treat a missing partner as equal.
    EXPECT_EQ (a->XcompareByName (nullptr), 0);
    EXPECT_EQ (a->XcompareByDevicePermID (nullptr), 0);
}

TEST (ProjectThirdPartyControlContainer, OpensItsListEditorAndSaysItsKindEvenWhenThatFails)
{
    ControlList controls;

    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;
    ASSERT_TRUE (controls.list->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220014);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[0])->subject, static_cast<XBaseObject*> (controls.list.get()));

    // With the class gone from the registry, only the creation of the editor can fail now. The
    // kind is still set to 0, and the editor opened earlier stays alone in the array, so a failure
    // adds no null item.
    XObjectClassRegistry::XunregisterClass ("XSM3rdPartyControlEditor");
    kind = -1;
    EXPECT_FALSE (controls.list->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 0);
    EXPECT_EQ (editors.size(), 1);
}

TEST (ProjectThirdPartyControlContainer, SavesAndLoadsItsEntries)
{
    ControlList controls;
    controls.add ("First", *makeIdentity (5), 1);
    controls.add ("Second", *makeIdentity (6), 2);

    const auto text = savedElement (*controls.list);
    EXPECT_TRUE (text.startsWith ("\n<THIRD_PARTY_CONTROL DEF_ID=\"130016\"")) << text;
    // The entry's closing tag directly before the list's own shows that the entries are written as
    // nested elements.
    EXPECT_TRUE (text.endsWith ("\n</THIRD_PARTY_CONTROL_OBJECT>\n</THIRD_PARTY_CONTROL>")) << text;

    auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    auto reloaded = createObjectAs<XProjectThirdPartyControlContainer> (PanelTypes::thirdPartyList);
    ASSERT_TRUE (reloaded->XloadXML (*element));

    juce::Array<XProjectThirdPartyControlComponent*> entries;
    // Sorting by name fixes the positions, so item 1 is Second regardless of the order in which
    // the entries were loaded.
    reloaded->XcollectControls (entries, true);
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[1]->XgetName(), "Second");
    EXPECT_EQ (entries[1]->getPrecision(), 2);
    EXPECT_TRUE (entries[1]->XgetParameterID().XisEqual (*makeIdentity (6)));
}
