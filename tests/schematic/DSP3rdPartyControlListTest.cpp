/*
 * Checks the list of module parameters published to third-party control under names of their own:
 * adding, renaming, removing, saving, cloning, collecting for display and writing to device
 * records. The name registry and the running count belong to the caller and are passed into each
 * change, so the list has to keep both in step with its entries. Entries are found by a key packed
 * from module type, channel, aux and parameter, and come out in the order of a table based on that
 * key. Before entries are written, the module's definition must supply the details of each
 * parameter.
 */
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XUniqueName.h"

#include "XDSPModuleTestObjects.h"
#include "XLogCapture.h"

namespace
{
    using namespace DSPTestModules;

    std::unique_ptr<XDSP3rdPartyControlList> makeList()
    {
        return createObjectAs<XDSP3rdPartyControlList> (XDSP3rdPartyControlList::typeID);
    }

    // Packs one byte each, module type highest: keyOf (2, 1, 4, 0) is 0x02010400. The shifts are
    // done unsigned because 255 << 24 does not fit a signed int. Four times 255 gives 0xFFFFFFFF,
    // which is -1 as an int.
    int keyOf (int mt, int c, int a, int p)
    {
        return (int) (((juce::uint32) mt << 24) | ((juce::uint32) c << 16) | ((juce::uint32) a << 8) | (juce::uint32) p);
    }

    // The names come in table order, which need not be the order in which they were added.
    juce::StringArray namesOf (const XDSP3rdPartyControlList& list)
    {
        juce::StringArray names;

        for (auto* entry : list.getEntries())
            names.add (entry->name);

        return names;
    }

    /** Configuration data of neither device family. */
    class OtherFamilyConfig final : public XDSPTavrin3rdPartyControlConfig
    {
    public:
        OtherFamilyConfig() : XDSPTavrin3rdPartyControlConfig (10, 64)   { XinitializeConfig(); }
        int XgetConfigCount() const override                            { return 0; }

    private:
        // Ignores its argument: the count of this class stays 0.
        void setConfigCount (int) override {}
    };

    // The numbers in the records are stored with the highest byte first, so the bytes 00 00 00 2A
    // read as 42 on every platform.
    juce::uint32 wordAt (const juce::uint8* bytes)
    {
        return juce::ByteOrder::bigEndianInt (bytes);
    }
}

//==============================================================================
TEST (DSP3rdPartyControlList, AddingTheSameNameAgainSucceedsAndChangesNothing)
{
    auto list = makeList();
    XUniqueName registry;
    int count = 0;

    ASSERT_TRUE (list->XaddOrRenameEntry (keyOf (2, 1, 0, 0), "Gain 1", registry, count));
    // The name is in the registry by now, but it belongs to this same key, so the call is no
    // conflict. Nothing is counted twice.
    EXPECT_TRUE (list->XaddOrRenameEntry (keyOf (2, 1, 0, 0), "Gain 1", registry, count));
    EXPECT_EQ (count, 1);
    EXPECT_EQ (list->size(), 1);
    EXPECT_TRUE (registry.XisNameUsed ("Gain 1"));

    // The key 0x02010000 is taken apart again into module type 2, channel 1 and parameter 0.
    const auto& address = list->getEntries().getFirst()->address;
    EXPECT_EQ (address.getModuleType(), 2);
    EXPECT_EQ (address.getChannel(), 1);
    EXPECT_EQ (address.getParameter(), 0);
}

TEST (DSP3rdPartyControlList, ARenameToAFreeNameMovesTheNameInTheRegistry)
{
    auto list = makeList();
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (list->XaddOrRenameEntry (5, "Old", registry, count));
    ASSERT_TRUE (list->XaddOrRenameEntry (6, "Taken", registry, count));

    // The name belongs to key 6. A refused rename must leave the entry and the registry as they
    // were, so the next call still starts from "Old".
    EXPECT_FALSE (list->XaddOrRenameEntry (5, "Taken", registry, count)) << "a name in use elsewhere";
    EXPECT_TRUE (list->XaddOrRenameEntry (5, "New", registry, count));

    juce::String name;
    EXPECT_TRUE (list->XgetEntryName (5, name));
    EXPECT_EQ (name, "New");
    // The old name has to be freed, or no entry could ever use it again. The count stays 2, since
    // a rename adds nothing.
    EXPECT_FALSE (registry.XisNameUsed ("Old"));
    EXPECT_TRUE (registry.XisNameUsed ("New"));
    EXPECT_EQ (count, 2);

    // The string still holds "New" from the lookup above, so this also shows that a failed lookup
    // empties it.
    EXPECT_FALSE (list->XgetEntryName (7, name));
    EXPECT_TRUE (name.isEmpty());
}

TEST (DSP3rdPartyControlList, SettlingGivesANameTheRegistryHoldsTheNextFreeOneThatARecordHoldsWhole)
{
    // Thirty characters leave room for exactly two more in a name of 32.
    const juce::String thirty (juce::String::repeatedString ("X", 30));

    struct Case
    {
        const char* name;
        juce::StringArray taken;
        juce::String entryName, settledName;
    };

    // A trailing number after a separator is counted up and its separator kept; otherwise "-1" is
    // added. Names stay within 32 characters by losing the end of the text before the number:
    // thirty plus "-9" would become 33 characters with "-10", so one X is dropped and 29 + 3 = 32.
    const Case cases[] {
        { "a free name", {}, "Gain", "Gain" },
        { "a taken name", { "Gain" }, "Gain", "Gain-1" },
        { "a name taken in other letter case", { "GAIN" }, "Gain", "Gain-1" },
        { "a number after a separator", { "Gain_7" }, "Gain_7", "Gain_8" },
        { "the first next name taken too", { "Gain", "Gain-1" }, "Gain", "Gain-2" },
        { "32 characters", { thirty + "AB" }, thirty + "AB", thirty + "-1" },
        { "32 characters whose number grows a digit", { thirty + "-9" }, thirty + "-9", thirty.dropLastCharacters (1) + "-10" },
    };

    for (const auto& c : cases)
    {
        auto list = makeList();
        // The entry is added through a registry of its own. The one used for settling below then
        // knows only the names listed as taken.
        XUniqueName scratch;
        int scratchCount = 0;
        ASSERT_TRUE (list->XaddOrRenameEntry (keyOf (2, 1, 0, 0), c.entryName, scratch, scratchCount)) << c.name;

        XUniqueName registry;
        // Starts at 4 to show that settling adds to a running total: one entry makes it 5, whether
        // it was renamed or not.
        int count = 4;

        for (const auto& taken : c.taken)
            registry.XaddName (taken);

        // The result tells whether a name was changed, not whether the call worked, so a free name
        // gives false.
        EXPECT_EQ (list->settleEntryNames (registry, count), c.entryName != c.settledName) << c.name;
        juce::String settled;
        EXPECT_TRUE (list->XgetEntryName (keyOf (2, 1, 0, 0), settled)) << c.name;
        EXPECT_EQ (settled, c.settledName) << c.name;
        EXPECT_LE (settled.length(), XDSP3rdPartyControlList::maximumNameLength) << c.name;
        EXPECT_TRUE (registry.XisNameUsed (settled)) << c.name;
        EXPECT_EQ (count, 5) << c.name << ": the entry is counted";
    }
}

TEST (DSP3rdPartyControlList, AFullListRefusesNewKeysButStillRenames)
{
    auto list = makeList();
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (list->XaddOrRenameEntry (1, "One", registry, count));
    EXPECT_EQ (list->getMaximum(), 100);

    // The limit is compared with the caller's count and not with the size of this list, which
    // holds a single entry here.
    count = 100;
    EXPECT_FALSE (list->XaddOrRenameEntry (2, "Two", registry, count));
    EXPECT_FALSE (registry.XisNameUsed ("Two"));
    // Renaming an existing key needs no new place, so it works at the limit and leaves the count
    // at 100.
    EXPECT_TRUE (list->XaddOrRenameEntry (1, "Uno", registry, count));
    EXPECT_EQ (count, 100);
    EXPECT_EQ (list->size(), 1);
}

TEST (DSP3rdPartyControlList, TheAddressThatPacksToTheAllEntriesKeyIsNeverPublished)
{
    auto list = makeList();
    XUniqueName registry;
    int count = 0;

    // This key equals -1, which asks the removal to clear everything. An entry stored under it
    // could not be removed on its own.
    EXPECT_FALSE (list->XaddOrRenameEntry (keyOf (255, 255, 255, 255), "Everything", registry, count));
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (registry.XisNameUsed ("Everything"));

    XLogCapture log;
    auto element = juce::parseXML ("<DSP_3RDPARTY_LIST><DSP_3RD_PARTY MT=\"255\" C=\"255\" A=\"255\" P=\"255\" N=\"X\"/>"
                                   "</DSP_3RDPARTY_LIST>");
    // The same refusal holds when reading from XML. The bad entry is left out with a log line, and
    // the load as a whole still succeeds.
    EXPECT_TRUE (list->XloadXML (*element));
    EXPECT_EQ (list->size(), 0);
    EXPECT_TRUE (loggedAt (log, 1, "XDSP3rdPartyControlList::xaddConfig: Error adding 3rd party config to list"));
}

TEST (DSP3rdPartyControlList, RemovingAllEntriesLowersTheCountAndFreesTheNames)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    XUniqueName registry;
    int count = 0;

    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 0, 0, p), "Name " + juce::String (p), registry, count));

    ASSERT_EQ (count, 3);
    EXPECT_TRUE (module->XisModified());
    // The key -1 stands for all entries. The count goes down by one for each of them, from 3 to 0,
    // and the emptied list stays with the module.
    EXPECT_TRUE (module->XremoveModule3rdPartyControl (-1, registry, count));
    EXPECT_EQ (count, 0);
    EXPECT_EQ (module->getThirdPartyControlList()->size(), 0);

    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE (registry.XisNameUsed ("Name " + juce::String (p))) << p;

    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 0, 0, 1), "Again", registry, count));
    // Sets the count out of step with the list on purpose: one entry is left while the count says
    // 0. Removing it must not take the count below zero.
    count = 0;
    EXPECT_TRUE (module->XremoveModule3rdPartyControl (keyOf (2, 0, 0, 1), registry, count));
    EXPECT_EQ (count, 0) << "a count of 0 stays 0";
    // The entry is gone, so a second removal of the same key has nothing to find and fails.
    EXPECT_FALSE (module->XremoveModule3rdPartyControl (keyOf (2, 0, 0, 1), registry, count));

    auto* bare = fixture.make<XDSPCompilableComponent> (mixer);
    EXPECT_FALSE (bare->XremoveModule3rdPartyControl (-1, registry, count)) << "no list";
    EXPECT_FALSE (bare->XhasModule3rdPartyControl (1));
}

TEST (DSP3rdPartyControlList, SavesEntriesInTableOrderAndReadsThemBack)
{
    auto list = makeList();
    XUniqueName registry;
    int count = 0;

    // 5 and 106 share remainder 5 (the newer first); 3 comes before both.
    ASSERT_TRUE (list->XaddOrRenameEntry (5, "Five", registry, count));
    // 106 % 101 = 5, so this key falls into the same place as key 5. The name also holds
    // characters that must be escaped in XML.
    ASSERT_TRUE (list->XaddOrRenameEntry (106, "A & \"B\"", registry, count));
    ASSERT_TRUE (list->XaddOrRenameEntry (3, "Three", registry, count));
    // Differs from the default of 100, so that the saved and reloaded maximum can be told apart
    // from it.
    list->setMaximum (250);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (list->XsaveXML (stream, false, false, false));
    EXPECT_EQ (stream.toString(),
               "\n<DSP_3RDPARTY_LIST DEF_ID=\"230003\" MAX_CONFIG=\"250\">"
               "\n<DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"3\" N=\"Three\"></DSP_3RD_PARTY>"
               "\n<DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"106\" N=\"A &amp; &quot;B&quot;\"></DSP_3RD_PARTY>"
               "\n<DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"5\" N=\"Five\"></DSP_3RD_PARTY>"
               "\n</DSP_3RDPARTY_LIST>");

    auto reloaded = makeList();
    auto element = juce::parseXML (stream.toString());
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_EQ (reloaded->getMaximum(), 250);
    // Read in file order, the later of two keys with one remainder is the newer.
    EXPECT_EQ (namesOf (*reloaded).joinIntoString ("|"), "Three|Five|A & \"B\"");

    // The list still holds 250 from the load before. A missing attribute must bring back the
    // default and not keep the old maximum.
    auto withoutMaximum = juce::parseXML ("<DSP_3RDPARTY_LIST/>");
    ASSERT_TRUE (reloaded->XloadXML (*withoutMaximum));
    EXPECT_EQ (reloaded->getMaximum(), 100);
}

TEST (DSP3rdPartyControlList, AModuleSavesAndLoadsItsListAndCopiesItInAClone)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 1, 0, 0), "Gain", registry, count));

    const auto saved = savedElement (*module);
    // The list is the last child, written directly before the closing tag of the module.
    EXPECT_TRUE (saved.endsWith ("\n<DSP_3RDPARTY_LIST DEF_ID=\"230003\" MAX_CONFIG=\"100\">"
                                 "\n<DSP_3RD_PARTY MT=\"2\" C=\"1\" A=\"0\" P=\"0\" N=\"Gain\"></DSP_3RD_PARTY>"
                                 "\n</DSP_3RDPARTY_LIST>\n</COMPONENT>")) << saved;

    auto reloaded = createObjectAs<XDSPCompilableComponent> (mixer, &fixture.schematic);
    auto element = juce::parseXML (saved);
    ASSERT_TRUE (reloaded->XloadXML (*element));
    EXPECT_TRUE (reloaded->XhasModule3rdPartyControl (keyOf (2, 1, 0, 0)));

    auto copy = createObjectAs<XDSPCompilableComponent> (mixer, &fixture.schematic);
    // Gives the target an entry the source lacks, so the clone has something to delete.
    ASSERT_TRUE (copy->XaddModule3rdPartyControl (9, "Stale", registry, count));
    auto* bare = fixture.make<XDSPCompilableComponent> (mixer);
    bare->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getThirdPartyControlList(), nullptr) << "a source without a list deletes the target's";

    module->XobjectClone (*copy, true);
    ASSERT_NE (copy->getThirdPartyControlList(), nullptr);
    // The clone gets a list of its own, so changing the copy leaves the original alone.
    EXPECT_NE (copy->getThirdPartyControlList(), module->getThirdPartyControlList());
    juce::String name;
    EXPECT_TRUE (copy->XgetModule3rdPartyControlName (keyOf (2, 1, 0, 0), name));
    EXPECT_EQ (name, "Gain");
}

TEST (DSP3rdPartyControlList, CollectNumbersEachCallAndSortsByDeviceModuleChannelAuxAndParameter)
{
    XDSPModuleFixture fixture;
    auto* first = fixture.make<XDSPCompilableComponent> (mixer);
    auto* second = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Both modules have the same name, so the name cannot decide the order and the entries of the
    // two are free to mix.
    first->XsetName ("Mix");
    second->XsetName ("Mix");

    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (first->XaddModule3rdPartyControl (keyOf (2, 1, 3, 1), "c1 a3 p1", registry, count));
    ASSERT_TRUE (first->XaddModule3rdPartyControl (keyOf (2, 1, 2, 0), "c1 a2 p0", registry, count));
    ASSERT_TRUE (second->XaddModule3rdPartyControl (keyOf (2, 1, 2, 1), "c1 a2 p1", registry, count));
    ASSERT_TRUE (second->XaddModule3rdPartyControl (keyOf (2, 0, 9, 1), "c0 a9 p1", registry, count));

    // Holds plain pointers into the lists of the modules. They are valid only while the modules
    // keep those entries.
    juce::Array<XDSP3rdPartyControlEntry*> collected;
    // Shared by both calls, so the numbering runs on from the first module to the second.
    int counter = 0;
    first->XcollectModule3rdPartyControlList (collected, counter, 7, "Rack");
    // The second call sorts its entries into the whole array and does not just append them: "c0 a9
    // p1" comes from the second module and ends up first.
    second->XcollectModule3rdPartyControlList (collected, counter, 7, "Rack");

    juce::StringArray order;
    juce::Array<int> numbers;

    for (auto* entry : collected)
    {
        order.add (entry->name);
        numbers.add (entry->runningNumber);
    }

    // The channel counts before the aux, so channel 0 with aux 9 comes before channel 1 with aux
    // 2. The parameter decides only between equal aux numbers.
    EXPECT_EQ (order.joinIntoString ("|"), "c0 a9 p1|c1 a2 p0|c1 a2 p1|c1 a3 p1");
    EXPECT_EQ (counter, 4);

    // The running numbers need not follow the sorted order, so a sorted copy is used to check that
    // 1 to 4 were each given once.
    juce::Array<int> sortedNumbers (numbers);
    sortedNumbers.sort();
    EXPECT_EQ (sortedNumbers, juce::Array<int> (1, 2, 3, 4));

    // This is "c1 a2 p0" from the first module. Its parameter name, limits and type come from the
    // module's definition, not from the published name.
    auto* gain = collected[1];
    EXPECT_TRUE (gain->filled);
    EXPECT_EQ (gain->deviceName, "Rack");
    EXPECT_EQ (gain->deviceComponentID, 7);
    EXPECT_EQ (gain->moduleComponentID, first->XgetComponentID());
    EXPECT_EQ (gain->parameterName, "Gain");
    EXPECT_EQ (gain->aux, 2);
    EXPECT_EQ (gain->channel, 1);
    EXPECT_EQ (gain->maximumText, "10.0");
    EXPECT_EQ (gain->minimumText, "-10.0");
    EXPECT_EQ (gain->thirdPartyType, 2);
    EXPECT_TRUE (gain->toggle);
    EXPECT_FALSE (gain->moduleTypeOne);

    // A second collect renumbers from its own counter.
    juce::Array<XDSP3rdPartyControlEntry*> again;
    // Starting from 10, the two entries get 11 and 12, and the counter ends at 12. The running
    // number is thus renewed on every collect.
    int secondCounter = 10;
    first->XcollectModule3rdPartyControlList (again, secondCounter, 7, "Other");
    ASSERT_EQ (again.size(), 2);
    EXPECT_EQ (secondCounter, 12);
    EXPECT_GT (again[0]->runningNumber, 10);
    EXPECT_EQ (again[0]->deviceName, "Rack") << "display fields are filled once";
}

//==============================================================================
TEST (DSP3rdPartyControlList, WritesCompactRecordsWithTheModuleAndAddress)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 1, 4, 0), "Gain", registry, count));
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (1, 2, 0, 1), "Mute", registry, count));

    XDSPHalvoran3rdPartyControlConfig config;
    ASSERT_TRUE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (42, config,
                                                                                module->getDSPModuleDefinition()));
    ASSERT_EQ (config.XgetConfigCount(), 2);

    // Table order: the Mute key (remainder 0x01020001 % 101) and the Gain key.
    const auto* bytes = config.getBuffer();
    // As unsigned numbers the keys leave the remainders 11 for Gain (0x02010400) and 81 for Mute
    // (0x01020001), so Gain is written first. The test works this out itself, so other keys can be
    // used without changing the offsets.
    const int gainKey = keyOf (2, 1, 4, 0), muteKey = keyOf (1, 2, 0, 1);
    const bool gainFirst = ((juce::uint32) gainKey % 101) < ((juce::uint32) muteKey % 101);
    // The records start after one leading byte and are 64 bytes long, so the second one begins at
    // byte 65.
    const auto* gain = bytes + 1 + (gainFirst ? 0 : 64);
    const auto* mute = bytes + 1 + (gainFirst ? 64 : 0);

    EXPECT_EQ (juce::String ((const char*) gain, 4), "Gain");
    // Several facts share this byte: 1 marks the toggle, the type is multiplied by 4, and 16 is
    // added for a module type other than 1. Here that makes 1 + 8 + 16 = 25.
    EXPECT_EQ (gain[33], 1 + 4 * 2 + 16) << "toggle, type 2, not MODTYPE 1";
    EXPECT_EQ (gain[34], 3) << "string type";
    // Limits are stored as whole numbers with a scale beside them: precision 1 gives scale 10, so
    // -100 and 100 stand for -10.0 and 10.0. The lower limit is cast to int because the word is
    // read as unsigned.
    EXPECT_EQ (wordAt (gain + 36), 10u) << "scale of precision 1";
    EXPECT_EQ ((int) wordAt (gain + 40), -100);
    EXPECT_EQ (wordAt (gain + 44), 100u);
    // From here on the record holds the component ID passed to the call, then channel, aux and
    // parameter, each in four bytes: 42, 1, 4, 0.
    EXPECT_EQ (wordAt (gain + 48), 42u);
    EXPECT_EQ (wordAt (gain + 52), 1u);
    EXPECT_EQ (wordAt (gain + 56), 4u);
    EXPECT_EQ (wordAt (gain + 60), 0u);

    // 2 for the increment plus 4 * 1 for the type gives 6; nothing is added for module type 1.
    EXPECT_EQ (mute[33], 2 + 4 * 1) << "increment, type 1, MODTYPE 1";
    EXPECT_EQ (wordAt (mute + 36), 1u);
    EXPECT_EQ (wordAt (mute + 52), 2u);
    EXPECT_EQ (wordAt (mute + 60), 1u);
}

TEST (DSP3rdPartyControlList, WritesRackRecordsWithTheParameterTargetPath)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 1, 4, 0), "Gain", registry, count));

    XDSPDravik3rdPartyControlConfig config;
    ASSERT_TRUE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (42, config,
                                                                                module->getDSPModuleDefinition()));
    ASSERT_EQ (config.XgetConfigCount(), 1);
    // In this family two bytes come before the first record, and a record takes 128 bytes.
    const auto* record = config.getBuffer() + 2;
    EXPECT_EQ (record[33], 25);
    // The path is built from the module's name, the component ID, module type, channel, aux and
    // parameter. It is read up to its terminating zero.
    EXPECT_EQ (juce::String ((const char*) record + 48), "/DSP/Mixer/42/2/1/4/0");

    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (1, 2, 0, 1), "Mute", registry, count));
    XDSPDravik3rdPartyControlConfig second;
    ASSERT_TRUE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (42, second,
                                                                                module->getDSPModuleDefinition()));
    // Looks through all records, because the table order decides which of the two comes first.
    bool foundBinaryPath = false;

    for (int i = 0; i < second.XgetConfigCount(); ++i)
        foundBinaryPath |= juce::String ((const char*) second.getBuffer() + 2 + 128 * i + 48) == "/D_B/Mixer/42/1/2/0/1";

    EXPECT_TRUE (foundBinaryPath) << "a parameter of VT 1 is addressed as a typed one";
}

TEST (DSP3rdPartyControlList, AMissingParameterOrDataOfAnotherFamilyFailTheWrite)
{
    XDSPModuleFixture fixture;
    auto* module = fixture.make<XDSPCompilableComponent> (mixer);
    ASSERT_NE (module, nullptr);
    XUniqueName registry;
    int count = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 1, 0, 0), "Gain", registry, count));

    // The record layout depends on the family of the data object, so one that belongs to neither
    // family cannot be filled.
    OtherFamilyConfig other;
    EXPECT_FALSE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (1, other,
                                                                                 module->getDSPModuleDefinition()));

    XDSPHalvoran3rdPartyControlConfig compact;
    // Without a definition there is no source for the limits, precision and type of a parameter,
    // so the write fails.
    EXPECT_FALSE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (1, compact, nullptr));

    // Adding does not check the key against the definition, so parameter 9 is accepted here. Only
    // the write looks it up, and one missing parameter fails the whole call although "Gain" is
    // valid.
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (2, 1, 0, 9), "Nothing", registry, count));
    XDSPHalvoran3rdPartyControlConfig missing;
    EXPECT_FALSE (module->getThirdPartyControlList()->XwriteEntriesToConfigData (1, missing,
                                                                                 module->getDSPModuleDefinition()));
}
