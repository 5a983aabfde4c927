/*
 * Checks how a schedule entry turns its times, type and preset into one configuration line, how
 * the schedule compiles those lines into systemScheduler.conf and returns the file's MD5, and how
 * entries are stored, sorted, renamed and removed. The tests work through ScheduleFixture, whose
 * add() hands an entry to the schedule and returns a borrowed pointer to it. Times are
 * milliseconds since 1970, and localTime() reads them in the current zone, so the fixture has to
 * exist before localTime() is called. Tests that compare error texts put an XFakeTextLookup in
 * place first, which answers with the row number.
 */
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "foundation/XChecksums.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XSystemSettings.h"

#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XProjectTestObjects.h"
#include "XRefusingOutputStream.h"

namespace
{
    constexpr int scheduleContainerType = 130017;
    constexpr int scheduleEntryType = 114001;

    // Five hours east of UTC: a line written from UTC fields would show 02:30.
    constexpr const char* testZone = "HBL-5";

    // Member order matters: the zone and the sandbox are built before the schedule and destroyed
    // after it, so the schedule lives entirely inside the fixed time zone and the sandboxed
    // application folder.
    struct ScheduleFixture
    {
        XScopedTimeZone zone { testZone };
        XSettingsSandbox sandbox;
        std::unique_ptr<XProjectScheduleContainer> schedule = createObjectAs<XProjectScheduleContainer> (scheduleContainerType);

        // The start goes in before the type, because leaving the one-time type derives the end
        // from the start. A test that needs a particular end therefore sets it after this call.
        // The schedule owns the entry; the returned pointer is borrowed and ends with it.
        XProjectScheduleComponent* add (const juce::String& name, juce::int64 start, int type, int preset)
        {
            auto entry = createObjectAs<XProjectScheduleComponent> (scheduleEntryType, schedule.get());
            entry->XsetName (name);
            entry->XsetStartDateTime (start);
            entry->XsetScheduleType (type);
            entry->XsetPresetID ((juce::uint16) preset);
            auto* added = entry.get();
            schedule->XaddChild (std::move (entry));
            return added;
        }

        // Only names the file that compiling is expected to write; it does not create it, so a
        // test can also use it to show that nothing was written.
        juce::File configFile() const
        {
            return sandbox.getApplicationFolder().getChildFile ("systemScheduler.conf");
        }
    };

    // Takes months from 1 to 12, while juce::Time counts them from 0, hence the subtraction. The
    // final true means local time: 2024-03-05 07:30 under the test zone is 02:30 UTC, or
    // 1709605800000.
    juce::int64 localTime (int year, int month, int day, int hours, int minutes)
    {
        return juce::Time (year, month - 1, day, hours, minutes, 0, 0, true).toMilliseconds();
    }

    // A failed write is recorded but does not stop the test, so the comparison that follows still
    // shows whatever text was produced.
    juce::String lineOf (const XProjectScheduleComponent& entry)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (entry.XwriteScheduleConfigLine (stream));
        return stream.toString();
    }

    // There is no line break after the last closing tag. The tests compare the whole text and its
    // MD5, so one additional character at the end would fail both.
    constexpr const char* emptyFile = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                      "<TAVRIN>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</TAVRIN>";
}

//==============================================================================
TEST (ProjectSchedule, AOneTimeEntryWritesItsLocalDateAndTimeAsOneLine)
{
    ScheduleFixture fixture;
    // The end is set to 2025-01-01, yet the expected line repeats the start date as END_DATE: a
    // one-time entry ignores its stored end. DAY_OF_WEEK counts from Sunday as 0, so this Tuesday
    // gives 2, and MONTH counts from 1.
    auto* entry = fixture.add ("Opening", localTime (2024, 3, 5, 7, 30), XProjectScheduleComponent::oneTime, 4);
    entry->XsetEndDateTime (localTime (2025, 1, 1, 0, 0));

    EXPECT_EQ (lineOf (*entry), "<SCHEDULE TYPE=\"OneTime\" PRESET=\"4\" START_DATE=\"2024-03-05\" END_DATE=\"2024-03-05\""
                                " TIME=\"07:30\" MONTH=\"3\" DAY=\"5\" DAY_OF_WEEK=\"2\"></SCHEDULE>\n");
}

TEST (ProjectSchedule, RepeatingEntriesWriteTheirNameAndEndDate)
{
    ScheduleFixture fixture;
    // The position in this array is the schedule type's number. The loop below starts at 1 because
    // type 0, one-time, writes its end date differently.
    const char* names[] = { "OneTime", "Daily", "Weekly", "Monthly", "Yearly" };

    for (int type = 1; type <= 4; ++type)
    {
        // The last day of a year and a leap day test the date fields at their edges: month 12
        // rather than 11 or 0, and a Sunday written as 0. The end is set after add() because the
        // type change has already derived one.
        auto* entry = fixture.add ("Entry", localTime (2023, 12, 31, 23, 5), type, 199);
        entry->XsetEndDateTime (localTime (2024, 2, 29, 1, 0));

        EXPECT_EQ (lineOf (*entry), juce::String ("<SCHEDULE TYPE=\"") + names[type] + "\" PRESET=\"199\""
                                    " START_DATE=\"2023-12-31\" END_DATE=\"2024-02-29\" TIME=\"23:05\" MONTH=\"12\""
                                    " DAY=\"31\" DAY_OF_WEEK=\"0\"></SCHEDULE>\n") << names[type];
    }
}

TEST (ProjectSchedule, LeavingOneTimePutsTheEndOneDayAfterTheStartAndOtherChangesLeaveIt)
{
    ScheduleFixture fixture;
    const auto start = localTime (2024, 6, 1, 12, 0);
    auto* entry = fixture.add ("Entry", start, XProjectScheduleComponent::oneTime, 1);
    // An end before the start cannot be mistaken for the derived one, so the value checked below
    // must come from the type change.
    entry->XsetEndDateTime (start - 5);

    // Clearing the flag on the schedule lets the later check show that a change in the entry also
    // marks its parent as modified.
    fixture.schedule->XsetModifiedState (false);
    entry->XsetScheduleType (XProjectScheduleComponent::daily);
    EXPECT_EQ (entry->XgetEndDateTime(), start + 86400000);
    EXPECT_TRUE (entry->XisModified());
    EXPECT_TRUE (fixture.schedule->XisModified());

    // From daily to weekly neither side is one-time, so the end set here, 7 ms after the start,
    // has to survive the change.
    entry->XsetEndDateTime (start + 7);
    entry->XsetScheduleType (XProjectScheduleComponent::weekly);
    EXPECT_EQ (entry->XgetEndDateTime(), start + 7);

    entry->XsetModifiedState (false);
    // The preset goes from 1 to 3 without raising the modified flag, unlike the type change above.
    entry->XsetPresetID (3);
    EXPECT_FALSE (entry->XisModified());
}

TEST (ProjectSchedule, AnEntryOfNoPresetSavesOnlyItsNamedAttributesAndLoadsBackEmpty)
{
    ScheduleFixture fixture;
    // Preset 200 stands for no preset. With it the entry leaves out its preset, times and type
    // when saved, although a start and the monthly type were set.
    auto* entry = fixture.add ("Quiet", localTime (2024, 1, 2, 3, 4), XProjectScheduleComponent::monthly, 200);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (entry->XsaveXML (stream, false, false, false));
    const auto text = stream.toString();
    EXPECT_TRUE (text.startsWith ("\n<SCHEDULE_OBJECT DEF_ID=\"114001\"")) << text;
    EXPECT_TRUE (text.endsWith (">\n</SCHEDULE_OBJECT>")) << text;

    for (auto* attribute : { "PRESET_ID", "DATETIME", "END_DATE", "TYPE=" })
        EXPECT_EQ (text.indexOf (attribute), -1) << attribute;

    // Loading succeeds without the missing attributes and falls back to preset 200, zero times and
    // type 0. The monthly type and the start are thus lost on the way through the file.
    auto element = juce::parseXML (text);
    auto loaded = createObjectAs<XProjectScheduleComponent> (scheduleEntryType);
    ASSERT_TRUE (loaded->XloadXML (*element));
    EXPECT_EQ (loaded->XgetName(), "Quiet");
    EXPECT_EQ (loaded->XgetPresetID(), 200);
    EXPECT_EQ (loaded->XgetStartDateTime(), 0);
    EXPECT_EQ (loaded->XgetEndDateTime(), 0);
    EXPECT_EQ (loaded->XgetScheduleType(), 0);
}

TEST (ProjectSchedule, AnEntryRoundTripsItsPresetTimesAndType)
{
    ScheduleFixture fixture;
    const auto start = juce::int64 (1709623800000);
    auto* entry = fixture.add ("Bell", start, XProjectScheduleComponent::yearly, 12);
    // A negative end, one day before 1970, shows that times are stored and read as signed 64-bit
    // numbers. It is set after add(), whose change to yearly would otherwise leave the start plus
    // one day.
    entry->XsetEndDateTime (-86400000);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (fixture.schedule->XsaveXML (stream, false, false, false));
    // The times are stored as plain milliseconds, so unlike the configuration line this text does
    // not depend on the time zone.
    EXPECT_TRUE (stream.toString().contains (" PRESET_ID=\"12\" DATETIME=\"1709623800000\" END_DATE=\"-86400000\" TYPE=\"4\">"));

    auto copy = createObjectAs<XProjectScheduleContainer> (scheduleContainerType);
    auto element = juce::parseXML (stream.toString());
    ASSERT_TRUE (copy->XloadXML (*element));
    ASSERT_EQ (copy->XgetChildCount(), 1);

    int index = 0;
    auto* loaded = dynamic_cast<XProjectScheduleComponent*> (copy->XgetNextChild (index));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->XgetPresetID(), 12);
    EXPECT_EQ (loaded->XgetStartDateTime(), start);
    EXPECT_EQ (loaded->XgetEndDateTime(), -86400000);
    EXPECT_EQ (loaded->XgetScheduleType(), 4);

    // The absence of a preset attribute gives 200, but TYPE is still read. Leaving out the other
    // attributes is a rule of saving, not a condition for loading.
    auto withoutPreset = juce::parseXML ("<SCHEDULE_OBJECT DEF_ID=\"114001\" NAME=\"N\" TYPE=\"1\"/>");
    auto entryWithoutPreset = createObjectAs<XProjectScheduleComponent> (scheduleEntryType);
    ASSERT_TRUE (entryWithoutPreset->XloadXML (*withoutPreset));
    EXPECT_EQ (entryWithoutPreset->XgetPresetID(), 200);
    EXPECT_EQ (entryWithoutPreset->XgetScheduleType(), 1);
}

TEST (ProjectSchedule, CompilingAnEmptyScheduleWritesOnlyTheListAndReturnsItsMD5)
{
    ScheduleFixture fixture;
    // The old value shows that a successful compile replaces the digest instead of adding to it.
    juce::String md5 = "stale";
    int code = 0;
    juce::String message;

    ASSERT_TRUE (fixture.schedule->XcompileScheduler (md5, code, message));
    EXPECT_EQ (fixture.configFile().loadFileAsString(), emptyFile);
    // strlen leaves out the terminating zero, so the expected digest covers exactly the characters
    // of the file.
    EXPECT_EQ (md5, XUtility::XgetMD5HexString (emptyFile, std::strlen (emptyFile)));
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (message.isEmpty());
}

TEST (ProjectSchedule, CompilingWritesEveryEntryInChildOrderAndReplacesTheFile)
{
    ScheduleFixture fixture;
    // The 400 characters of old text must vanish completely, since the file is compared as a whole
    // below.
    fixture.configFile().replaceWithText (juce::String::repeatedString ("old ", 100));
    // The names run against the alphabet, so B before A in the file proves that compiling follows
    // child order and not the sort by name.
    fixture.add ("B", localTime (2024, 3, 5, 7, 30), XProjectScheduleComponent::oneTime, 4);
    fixture.add ("A", localTime (2024, 3, 6, 8, 0), XProjectScheduleComponent::weekly, 5)
        ->XsetEndDateTime (localTime (2024, 4, 1, 0, 0));

    juce::String md5;
    int code = 0;
    juce::String message;
    ASSERT_TRUE (fixture.schedule->XcompileScheduler (md5, code, message));
    // Compiling a second time shows that the file is rewritten: appended output would contain the
    // list twice.
    ASSERT_TRUE (fixture.schedule->XcompileScheduler (md5, code, message));

    const auto text = fixture.configFile().loadFileAsString();
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<SCHEDULE_LIST>\n"
                     "<SCHEDULE TYPE=\"OneTime\" PRESET=\"4\" START_DATE=\"2024-03-05\" END_DATE=\"2024-03-05\""
                     " TIME=\"07:30\" MONTH=\"3\" DAY=\"5\" DAY_OF_WEEK=\"2\"></SCHEDULE>\n"
                     "<SCHEDULE TYPE=\"Weekly\" PRESET=\"5\" START_DATE=\"2024-03-06\" END_DATE=\"2024-04-01\""
                     " TIME=\"08:00\" MONTH=\"3\" DAY=\"6\" DAY_OF_WEEK=\"3\"></SCHEDULE>\n"
                     "</SCHEDULE_LIST>\n</TAVRIN>");
    // Hashing the file on disk ties the returned digest to the bytes that were really written, not
    // just to a text in memory.
    EXPECT_EQ (md5, XUtility::XgetFileMD5HexString (fixture.configFile()));
    EXPECT_EQ (md5.length(), 32);
}

TEST (ProjectSchedule, AnEntryOfAnUnknownTypeIsSkippedWithALogLine)
{
    ScheduleFixture fixture;
    auto* odd = fixture.add ("Odd", localTime (2024, 3, 5, 7, 30), XProjectScheduleComponent::oneTime, 1);
    // Type 7 is brought in through the stored attributes, and loading accepts it without a range
    // check. The writer is therefore the place where an unknown type is caught.
    auto element = juce::parseXML ("<SCHEDULE_OBJECT PRESET_ID=\"1\" TYPE=\"7\"/>");
    ASSERT_TRUE (odd->XloadXMLAttribute (*element));

    XLogCapture log;
    juce::MemoryOutputStream stream;
    // Skipping counts as success: the line writer returns true with nothing written. That keeps
    // one odd entry from stopping the compile, which below yields the same file as an empty
    // schedule.
    EXPECT_TRUE (odd->XwriteScheduleConfigLine (stream));
    EXPECT_EQ (stream.getDataSize(), 0u);
    EXPECT_TRUE (log.hasMessage ("XProjectScheduleComponent::XwriteScheduleConfigLine: Invalid schedule type:7"));

    juce::String md5;
    int code = 0;
    juce::String message;
    EXPECT_TRUE (fixture.schedule->XcompileScheduler (md5, code, message));
    EXPECT_EQ (fixture.configFile().loadFileAsString(), emptyFile);
}

TEST (ProjectSchedule, ARefusedLineWriteIsReportedAsFailed)
{
    ScheduleFixture fixture;
    auto* entry = fixture.add ("E", localTime (2024, 3, 5, 7, 30), XProjectScheduleComponent::daily, 1);

    // This stream refuses its very first write. One attempt in total means the entry gives up at
    // once and passes the failure on as false.
    XRefusingOutputStream refusing (0);
    EXPECT_FALSE (entry->XwriteScheduleConfigLine (refusing));
    EXPECT_EQ (refusing.getAttempts(), 1);
}

TEST (ProjectSchedule, CompilingWithoutAnApplicationFolderFailsAndLeavesTheResultCode)
{
    ScheduleFixture fixture;
    auto& settings = XSystemSettings::XgetSystemSettings();
    const auto folder = settings.applicationDataFolder;
    // The settings object is shared by the whole process, so the folder is put back right after
    // the call. The call is checked with EXPECT, not ASSERT, because an early return would skip
    // that step.
    settings.applicationDataFolder = {};

    XLogCapture log;
    juce::String md5 = "stale";
    // The 9 must survive: on this failure the digest is cleared, but the result code is left as
    // the caller had it.
    int code = 9;
    juce::String message;
    EXPECT_FALSE (fixture.schedule->XcompileScheduler (md5, code, message));
    settings.applicationDataFolder = folder;

    EXPECT_TRUE (log.hasMessage ("XProjectScheduleContainer::XcompileScheduler: Cannot create config files. Scheduler NOT saved!"));
    EXPECT_TRUE (md5.isEmpty());
    EXPECT_EQ (code, 9);
    EXPECT_FALSE (fixture.configFile().exists());
}

TEST (ProjectSchedule, CollectingSortsByStartOrName)
{
    ScheduleFixture fixture;
    // By start, the equal entries at 300 stay in child order here, b before a. By name, the
    // comparison is case-sensitive, so capital B comes before a.
    auto* late = fixture.add ("b", 300, 0, 1);
    auto* early = fixture.add ("c", 100, 0, 1);
    auto* lateToo = fixture.add ("a", 300, 0, 1);
    auto* capital = fixture.add ("B", 200, 0, 1);

    juce::Array<XProjectScheduleComponent*> byStart, byName;
    fixture.schedule->XcollectScheduleComponents (byStart, false);
    fixture.schedule->XcollectScheduleComponents (byName, true);

    EXPECT_EQ (byStart, juce::Array<XProjectScheduleComponent*> (early, capital, late, lateToo));
    EXPECT_EQ (byName, juce::Array<XProjectScheduleComponent*> (capital, lateToo, late, early));
    // Comparing with no entry answers 0, the same as equal, so a null argument does not have to be
    // ruled out by the caller.
    EXPECT_EQ (early->XcompareByName (nullptr), 0);
    EXPECT_EQ (early->XcompareByStartDateTime (late), -1);
}

TEST (ProjectSchedule, CollectingPutsAnEqualEntryDirectlyAfterTheOneAtTheLowerBound)
{
    ScheduleFixture fixture;
    auto* x = fixture.add ("X", 500, 0, 1);
    auto* y = fixture.add ("Y", 500, 0, 1);
    auto* z = fixture.add ("Z", 500, 0, 1);

    juce::Array<XProjectScheduleComponent*> byStart;
    fixture.schedule->XcollectScheduleComponents (byStart, false);
    // X is placed first and Y after it. For Z the search again finds X as the first entry not less
    // than it, and an equal one goes directly behind that position, giving X, Z, Y. Three or more
    // equal entries therefore do not keep child order.
    EXPECT_EQ (byStart, juce::Array<XProjectScheduleComponent*> (x, z, y));

    ScheduleFixture later;
    auto* five = later.add ("X", 5, 0, 1);
    auto* three = later.add ("Y", 3, 0, 1);
    juce::Array<XProjectScheduleComponent*> ordered;
    later.schedule->XcollectScheduleComponents (ordered, false);
    EXPECT_EQ (ordered, juce::Array<XProjectScheduleComponent*> (three, five));

    // The list already holds X. Collecting by name puts X behind its equal and Y at the end, so
    // the result has three items; a caller wanting only this schedule's entries must pass an empty
    // list.
    juce::Array<XProjectScheduleComponent*> kept { five };
    later.schedule->XcollectScheduleComponents (kept, true);
    EXPECT_EQ (kept, juce::Array<XProjectScheduleComponent*> (five, five, three)) << "the list keeps what it held";
}

TEST (ProjectSchedule, RenamingAnswersTheScheduleTableWithTheMessageRows)
{
    XFakeTextLookup texts;
    ScheduleFixture fixture;
    auto* first = fixture.add ("Morning", 1, 0, 1);
    fixture.add ("Evening", 2, 0, 1);

    ScheduleFixture elsewhere;
    // The new name tried on this entry, Noon, is free, so the refusal can only come from the entry
    // belonging to another schedule.
    auto* stranger = elsewhere.add ("Night", 3, 0, 1);

    struct Case { const char* name; XProjectScheduleComponent* entry; const char* newName; bool result; juce::String error; };
    const Case cases[] = {
        { "not a child", stranger, "Noon", false, "message row 273" },
        { "empty name", first, "", false, "message row 274" },
        { "another entry's name", first, "Evening", false, "message row 279" },
        { "its own name", first, "Morning", true, "" },
        { "a free name", first, "Noon", true, "" },
    };

    // The cases run in order on the same schedule. The rename to Noon has to come last, since the
    // case before it relies on the entry still being called Morning.
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (fixture.schedule->XrenameScheduleComponent (c.entry, c.newName, error), c.result) << c.name;
        EXPECT_EQ (error, c.error) << c.name;
    }

    EXPECT_EQ (first->XgetName(), "Noon");
    EXPECT_EQ (stranger->XgetName(), "Night");
}

TEST (ProjectSchedule, RemovingAnUnknownEntryAnswersRow278AndKeepsTheChildren)
{
    XFakeTextLookup texts;
    ScheduleFixture fixture;
    auto* kept = fixture.add ("Morning", 1, 0, 1);
    auto* gone = fixture.add ("Evening", 2, 0, 1);

    ScheduleFixture elsewhere;
    auto* stranger = elsewhere.add ("Night", 3, 0, 1);

    juce::String error;
    // Passing an entry of another schedule must change nothing, which the child count confirms.
    EXPECT_FALSE (fixture.schedule->XremoveScheduleComponent (stranger, error));
    EXPECT_EQ (error, "message row 278");
    EXPECT_EQ (fixture.schedule->XgetChildCount(), 2);

    error.clear();
    EXPECT_TRUE (fixture.schedule->XremoveScheduleComponent (gone, error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (fixture.schedule->XgetChildCount(), 1);
    // Looking up the remaining entry by its component ID shows that the right one was taken out,
    // which a count of 1 alone would not.
    EXPECT_EQ (fixture.schedule->XgetChildByComponentID (kept->XgetComponentID()), kept);
}

TEST (ProjectSchedule, OpensTheSchedulerEditorAsEditorKindThree)
{
    ScheduleFixture fixture;
    int kind = -1;
    juce::OwnedArray<XBaseObject> editors;

    // No editor class is registered yet, so the call fails, but the kind is still set to 3.
    // Starting at -1 makes that visible.
    EXPECT_FALSE (fixture.schedule->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 3);

    // The registration lasts until the end of the test. The editor double it creates remembers the
    // object it was opened for, which the last check compares with the schedule.
    XScopedClassRegistration schedulerEditors ("XSchedulerEditor", makeEditorCreator());
    kind = -1;
    EXPECT_TRUE (fixture.schedule->XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 3);
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220015);
    EXPECT_EQ (dynamic_cast<XEditorDouble*> (editors[0])->subject, static_cast<XBaseObject*> (fixture.schedule.get()));
}
