/*
 * Exercises the project preset list through its public calls: adding, renaming, removing, looking
 * up, saving, loading and cloning presets. Most tests start from a fresh container in a fixture,
 * change it, then compare its children, its table of names by number, its choice lists and its
 * modified flag, which have to stay in step. Refusals are checked by the return value and often by
 * the logged message as well. Numbers 0 to 199 have a place in the table, while 200 and 1000 both
 * turn up where no preset is chosen.
 */
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectPresetContainerListener.h"

#include "XLogCapture.h"
#include "XProjectTestObjects.h"

namespace
{
    using PresetContainerPtr = std::unique_ptr<XProjectPresetContainer>;

    constexpr int presetContainerType = 78100;
    constexpr const char* lastPowerOff = "Last Power Off Value";

    // Members are built in the order they are declared, so the text tables exist before the
    // container is created and are destroyed after it. Keep that order.
    struct PresetFixture
    {
        XScopedTextTables texts;
        PresetContainerPtr presets = createObjectAs<XProjectPresetContainer> (presetContainerType);
    };

    /** Records, in order, which listener was told. */
    struct OrderListener : public XProjectPresetContainerListener
    {
        // The journal is held by reference and shared between listeners, which is what makes their
        // relative order visible. It has to outlive them.
        OrderListener (juce::StringArray& journalToUse, const juce::String& nameToUse)
            : journal (journalToUse), name (nameToUse) {}

        void XpresetsChanged (XProjectPresetContainer* container) override
        {
            journal.add (name);
            lastContainer = container;
        }

        juce::StringArray& journal;
        juce::String name;
        XProjectPresetContainer* lastContainer = nullptr;
    };

    // The expectation only records a failed save; the text written so far is still returned, and
    // the caller's comparison then fails too.
    juce::String saved (const XBaseObject& object)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (object.XsaveXML (stream, false, false, false));
        return stream.toString();
    }

    // Gives null when the text is not well-formed XML, so a caller has to check before
    // dereferencing.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }
}

//==============================================================================
TEST (ProjectPresets, RefusesNumbersAboveTheTableEmptyNamesAndTakenNumbersOrExactNames)
{
    PresetFixture fixture;
    ASSERT_NE (fixture.presets, nullptr);
    // Takes number 3 and the name "Morning", which the two cases on taken values below run into.
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (3, "Morning", true));

    // The cases share one container, so their order matters. Number 4 is tried with an empty and
    // with a taken name first, and both must fail for the name alone; only then does "MORNING"
    // take number 4 for good.
    struct Case { const char* name; int number; const char* presetName; bool accepted; const char* logLine; };
    const Case cases[] =
    {
        { "number 250", 250, "Evening", false, "XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:250" },
        { "number 200", 200, "Evening", false, "XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:200" },
        { "empty name", 4, "", false, "XProjectPresetContainer::XaddProjectPresetData: Preset name cannot be empty string." },
        { "taken number", 3, "Evening", false, "XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name" },
        { "taken name", 4, "Morning", false, "XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name" },
        { "name in other case", 4, "MORNING", true, nullptr },
        { "highest number", 199, "Night", true, nullptr },
    };

    for (const auto& c : cases)
    {
        // Created anew in each round, so that a message from an earlier case is not mistaken for
        // this one.
        XLogCapture log;
        const auto before = fixture.presets->XgetChildCount();

        EXPECT_EQ (fixture.presets->XaddProjectPresetData ((juce::uint16) c.number, c.presetName, true), c.accepted) << c.name;
        // A refused call must leave no half-added child behind, and an accepted one adds exactly
        // one.
        EXPECT_EQ (fixture.presets->XgetChildCount(), before + (c.accepted ? 1 : 0)) << c.name;

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (log.hasMessage (c.logLine)) << c.name << ": " << log.getMessages().joinIntoString (" | ");
        }
    }

    // Reads the table of names rather than the children, to show that accepted presets reach both.
    // 199 is the last number accepted.
    EXPECT_EQ (fixture.presets->getTableName (4), "MORNING");
    EXPECT_EQ (fixture.presets->getTableName (199), "Night");
}

TEST (ProjectPresets, NamesNoPresetLastPowerOffValueAndAMissingOneInvalidPreset)
{
    PresetFixture fixture;
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (2, "Lunch", true));

    // 200 and 1000 give the same text although neither is a preset in the list. Number 7 below is
    // an ordinary number without a preset, and so gives a different text and a log line.
    EXPECT_EQ (fixture.presets->XgetPresetName (200), lastPowerOff);
    EXPECT_EQ (fixture.presets->XgetPresetName (1000), lastPowerOff);
    EXPECT_EQ (fixture.presets->XgetPresetName (2), "Lunch");

    XLogCapture log;
    EXPECT_EQ (fixture.presets->XgetPresetName (7), "Invalid Preset");
    EXPECT_TRUE (log.hasMessage ("XProjectPresetContainer::XgetPresetName: Cannot locate preset:7"));
}

TEST (ProjectPresets, ChoicesStartWithLastPowerOffAndFollowChildOrderWithNumberPlusOne)
{
    PresetFixture fixture;
    // The higher number goes in first, so that child order and numeric order differ and the
    // choices show which of them is followed.
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (3, "Three", true));
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (1, "One", false));

    EXPECT_EQ (fixture.presets->XgetPresetChoiceNames(), juce::StringArray (lastPowerOff, "Three", "One"));
    // Choice IDs are the preset number plus one: 200 becomes 201 for the leading entry, 3 becomes
    // 4 and 1 becomes 2. Code that takes a choice ID back to a preset has to subtract one.
    EXPECT_EQ (fixture.presets->XgetPresetChoiceIDs(), juce::Array<int> (201, 4, 2));

    EXPECT_EQ (fixture.presets->XgetPresetIDByName ("One"), 1);
    // The lookup by name is case-sensitive and answers 1000 when nothing matches. The text of the
    // leading choice gives 1000 as well, since it belongs to no child.
    EXPECT_EQ (fixture.presets->XgetPresetIDByName ("one"), 1000);
    EXPECT_EQ (fixture.presets->XgetPresetIDByName (lastPowerOff), 1000);
}

TEST (ProjectPresets, RemovingClearsTheTableRebuildsChoicesAndTellsListenersLastRegisteredFirst)
{
    PresetFixture fixture;
    juce::StringArray journal;
    OrderListener first (journal, "first"), second (journal, "second");
    fixture.presets->XaddPresetListener (&first);
    fixture.presets->XaddPresetListener (&second);
    // Registering the same listener again neither adds a second call nor moves it: a second entry
    // would give "first", "second", "first" below. The null pointer after it is ignored.
    fixture.presets->XaddPresetListener (&first);
    fixture.presets->XaddPresetListener (nullptr);

    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (5, "Five", true));
    EXPECT_EQ (journal, juce::StringArray ("second", "first"));
    EXPECT_EQ (second.lastContainer, fixture.presets.get());

    // Emptied so that the next comparison sees the removal alone and not the calls made for the
    // addition.
    journal.clear();
    EXPECT_TRUE (fixture.presets->XremoveProjectPresetData (5));
    EXPECT_EQ (journal, juce::StringArray ("second", "first"));
    EXPECT_EQ (fixture.presets->XgetChildCount(), 0);
    EXPECT_TRUE (fixture.presets->getTableName (5).isEmpty());
    EXPECT_EQ (fixture.presets->XgetPresetChoiceNames(), juce::StringArray (lastPowerOff));

    journal.clear();
    // "first" stays registered, so the empty journal at the end shows that a failed removal tells
    // nobody, not merely that nobody was listening.
    fixture.presets->XremovePresetListener (&second);
    XLogCapture log;
    EXPECT_FALSE (fixture.presets->XremoveProjectPresetData (5));
    EXPECT_TRUE (log.hasMessage ("XProjectPresetContainer::XremoveProjectPresetData: Cannot locate preset:5"));
    EXPECT_TRUE (journal.isEmpty());
}

TEST (ProjectPresets, RenamingMarksTheContainerModifiedAndRefusesEmptyOrTakenNames)
{
    PresetFixture fixture;
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (0, "Zero", true));
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (1, "One", true));
    // Clears whatever the two additions left in the flag, so that it reflects the renames alone.
    fixture.presets->XsetModifiedState (false);

    XLogCapture log;
    // Three ways to be refused: an empty name, the name of another preset, and a number without a
    // preset. None of them may change the name or set the modified flag.
    EXPECT_FALSE (fixture.presets->XmodifyProjectPresetName (1, ""));
    EXPECT_FALSE (fixture.presets->XmodifyProjectPresetName (1, "Zero"));
    EXPECT_FALSE (fixture.presets->XmodifyProjectPresetName (9, "Nine"));
    EXPECT_TRUE (log.hasMessage ("XProjectPresetContainer::XmodifyProjectPresetName: Cannot locate preset:9"));
    EXPECT_EQ (fixture.presets->XgetPresetName (1), "One");
    EXPECT_FALSE (fixture.presets->XisModified());

    EXPECT_TRUE (fixture.presets->XmodifyProjectPresetName (1, "First"));
    EXPECT_TRUE (fixture.presets->XisModified());
    EXPECT_EQ (fixture.presets->getTableName (1), "First");
    EXPECT_EQ (fixture.presets->XgetPresetIDByName ("First"), 1);
    // Index 0 is the entry for no preset and index 1 is "Zero", so the renamed preset keeps its
    // place at index 2.
    EXPECT_EQ (fixture.presets->XgetPresetChoiceNames()[2], "First");
}

TEST (ProjectPresets, APresetWritesItsNumberNameAndFlagUnlessItIsNumber200)
{
    PresetFixture fixture;
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (3, "A & \"B\"", false));
    auto* preset = fixture.presets->XgetProjectPreset (3);
    ASSERT_NE (preset, nullptr);

    // The component ID is read from the object instead of being written out. The name holds an
    // ampersand and quotes to show that attribute values are escaped, and the flag is written as
    // upper-case text.
    EXPECT_EQ (saved (*preset), "\n<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"" + juce::String (preset->XgetComponentID())
                                    + "\" DISPLAY_ORDER=\"0\" ID=\"3\" NAME=\"A &amp; &quot;B&quot;\" NOMUTE=\"FALSE\">"
                                      "\n</PROJECT_PRESET>");

    // With number 200 the number, name and flag are all left out of the saved text. The search
    // includes the value 200 because DEF_ID and COMP_ID also end in ID.
    preset->setPresetID (200);
    EXPECT_EQ (saved (*preset).indexOf ("ID=\"200\""), -1);
    EXPECT_EQ (saved (*preset).indexOf ("NAME="), -1);
    EXPECT_EQ (saved (*preset).indexOf ("NOMUTE="), -1);
}

TEST (ProjectPresets, TheListRoundTripsAndAbsentLastPresetsLoadAs200)
{
    PresetFixture fixture;
    // A new list starts at 1000 for both values. A list loaded without these attributes gets 200
    // instead, as the end of this test shows.
    EXPECT_EQ (fixture.presets->XgetLastOnlinePreset(), 1000);
    EXPECT_EQ (fixture.presets->XgetLastOfflinePreset(), 1000);

    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (7, "Seven", true));
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (2, "Two", false));
    fixture.presets->XsetLastOnlinePreset (7);
    fixture.presets->XsetLastOfflinePreset (2);

    const auto text = saved (*fixture.presets);
    EXPECT_TRUE (text.startsWith ("\n<PROJECT_PRESET_LIST DEF_ID=\"78100\"")) << text;
    // The closing bracket in the expected text pins these two attributes to the end of the start
    // tag.
    EXPECT_TRUE (text.contains (" LAST_ONLINE=\"7\" LAST_OFFLINE=\"2\">")) << text;
    EXPECT_TRUE (text.endsWith ("\n</PROJECT_PRESET_LIST>")) << text;

    auto copy = createObjectAs<XProjectPresetContainer> (presetContainerType);
    auto element = parse (text);
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (copy->XloadXML (*element));
    EXPECT_EQ (copy->XgetLastOnlinePreset(), 7);
    EXPECT_EQ (copy->XgetLastOfflinePreset(), 2);
    EXPECT_EQ (copy->getTableName (7), "Seven");
    EXPECT_FALSE (copy->XgetProjectPreset (2)->XgetNoMute());
    // Loading keeps the saved child order, 7 before 2, which gives 8 and 3 after the leading 201.
    EXPECT_EQ (copy->XgetPresetChoiceIDs(), juce::Array<int> (201, 8, 3));

    auto bare = createObjectAs<XProjectPresetContainer> (presetContainerType);
    auto bareElement = parse ("<PROJECT_PRESET_LIST><PROJECT_PRESET DEF_ID=\"78101\" NAME=\"X\"/></PROJECT_PRESET_LIST>");
    // Has to exist before the load, since the message checked at the end is logged while the child
    // is being added.
    XLogCapture log;
    ASSERT_TRUE (bare->XloadXML (*bareElement));
    EXPECT_EQ (bare->XgetLastOnlinePreset(), 200);
    EXPECT_EQ (bare->XgetLastOfflinePreset(), 200);

    // A preset without ID is number 200: a child without a table entry.
    EXPECT_EQ (bare->XgetChildCount(), 1);
    // The load succeeds in spite of the logged message, and the preset can still be found by
    // number among the children.
    EXPECT_EQ (bare->XgetProjectPreset (200)->XgetName(), "X");
    EXPECT_TRUE (log.hasMessage ("XProjectPresetContainer::XaddChild: Invalid preset ID or name"));
}

TEST (ProjectPresets, SettingTheSameLastOfflinePresetTwiceMarksModifiedOnlyOnce)
{
    PresetFixture fixture;
    fixture.presets->XsetModifiedState (false);

    fixture.presets->XsetLastOfflinePreset (4);
    EXPECT_TRUE (fixture.presets->XisModified());

    fixture.presets->XsetModifiedState (false);
    // The same value again is no edit, so a flag cleared after the first call must stay clear.
    fixture.presets->XsetLastOfflinePreset (4);
    EXPECT_FALSE (fixture.presets->XisModified());

    // The last online preset never counts as an edit here, not even when it changes to a new
    // value, unlike the last offline one.
    fixture.presets->XsetLastOnlinePreset (9);
    EXPECT_FALSE (fixture.presets->XisModified());
}

TEST (ProjectPresets, NoPresetWhereNoneWasEverChosenIsNoEdit)
{
    PresetFixture fixture;
    fixture.presets->XsetModifiedState (false);
    ASSERT_EQ (fixture.presets->XgetLastOfflinePreset(), 1000);

    // The value does change from 1000 to 200, but both mean that no preset is chosen, so the list
    // must not ask to be saved.
    fixture.presets->XsetLastOfflinePreset (200);
    EXPECT_EQ (fixture.presets->XgetLastOfflinePreset(), 200);
    EXPECT_FALSE (fixture.presets->XisModified()) << "the title bar's own choice for a fresh list";

    fixture.presets->XsetLastOfflinePreset (4);
    EXPECT_TRUE (fixture.presets->XisModified());

    fixture.presets->XsetModifiedState (false);
    // The same call as above, now coming from 4. Whether 200 counts as an edit depends on the
    // value it replaces.
    fixture.presets->XsetLastOfflinePreset (200);
    EXPECT_TRUE (fixture.presets->XisModified()) << "going back from a chosen preset to none is an edit";
}

TEST (ProjectPresets, CloningCopiesNumberNameAndFlagAndRefusesOtherClasses)
{
    PresetFixture fixture;
    ASSERT_TRUE (fixture.presets->XaddProjectPresetData (6, "Six", false));
    auto* preset = fixture.presets->XgetProjectPreset (6);

    // 78101 is the type number that presets carry as DEF_ID in the saved text. The copy stands
    // outside any container, and the clone call fills it from the receiver.
    auto copy = createObjectAs<XProjectPreset> (78101);
    preset->XobjectClone (*copy, true);
    EXPECT_EQ (copy->XgetPresetID(), 6);
    EXPECT_EQ (copy->XgetName(), "Six");
    EXPECT_FALSE (copy->XgetNoMute());

    XTestNamed other;
    XLogCapture log;
    // An object of another class is reported in the log; the call returns normally and the test
    // goes on.
    preset->XobjectClone (other, true);
    EXPECT_TRUE (log.hasMessage ("XProjectPreset::XobjectClone: Invalid object type!"));
}

TEST (ProjectPresets, APresetNumberedBeyondTheTableCannotBeRemovedAndSaysSo)
{
    PresetFixture fixture;
    // Adding number 250 by call is refused, but loading lets it in as a child, which is how a
    // preset without a place in the table can exist.
    auto element = parse ("<PROJECT_PRESET_LIST><PROJECT_PRESET DEF_ID=\"78101\" ID=\"250\" NAME=\"Far\"/></PROJECT_PRESET_LIST>");
    ASSERT_TRUE (fixture.presets->XloadXML (*element));
    ASSERT_NE (fixture.presets->XgetProjectPreset (250), nullptr);

    juce::StringArray journal;
    OrderListener listener (journal, "listener");
    // Registered after the load, so the journal can only hold calls caused by the removal.
    fixture.presets->XaddPresetListener (&listener);

    XLogCapture log;
    // The child is found, yet its number has no table entry, so the refusal is logged by
    // XremoveChild and not as a preset that cannot be located. The child stays and no listener is
    // told.
    EXPECT_FALSE (fixture.presets->XremoveProjectPresetData (250));
    EXPECT_TRUE (log.hasMessage ("XProjectPresetContainer::XremoveChild: Invalid preset ID"));
    EXPECT_EQ (fixture.presets->XgetChildCount(), 1);
    EXPECT_TRUE (journal.isEmpty());
}
