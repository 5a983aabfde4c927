/*
 * Checks loading, saving, editing and cloning of the schematic container itself, apart from
 * compiling. The tests load XML text, files, buffers or resources, change the schematic through
 * its public calls, and compare the saved text, the log or the resulting state. A schematic holds
 * its child modules and, separately, up to four system modules; the tests cover how the two groups
 * are saved, looked up and linked to card modules. Two flags recur, modified and resource-dirty,
 * and tests of a change clear them first so that a set flag can be traced to that change.
 */
#include "foundation/XSystemSettings.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSchematicTestFixture.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <limits>

namespace
{
    namespace M = SchematicTestModules;
    using DSPTestModules::mixer;

    /** A device above a schematic that records the preset removals its modules ask for. */
    class XPresetRecordingDevice : public XComponent
    {
    public:
        // Keeps the arguments as plain numbers in the order key, device, module, and reports
        // success so that the caller carries on.
        bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) override
        {
            removals.push_back ({ key, deviceComponentID, moduleComponentID });
            return true;
        }

        std::vector<std::array<int, 3>> removals;
    };
}

//==============================================================================
TEST (SchematicContainer, SavesItsAttributesInOrderAndWrapsEachSystemModule)
{
    XSchematicFixture fixture;
    auto schematic = fixture.loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix")));
    ASSERT_NE (schematic, nullptr);
    schematic->setMipsUse (0, 45.2);
    schematic->setMipsUse (1, 12.1);
    // The index counts from 0 and the attribute names from 1, so index 6 on the second core
    // appears as the second value of Memory7.
    schematic->setMemoryUse (1, 6, 3.5);
    schematic->setSamplingRate (2);

    const auto text = fixture.saved (*schematic);
    EXPECT_TRUE (text.startsWith ("\n<SCHEMATIC ")) << text;
    EXPECT_TRUE (text.endsWith ("\n</SCHEMATIC>")) << text;

    // Cut to the start tag, so that an attribute of a child module cannot match.
    const auto attributes = text.upToFirstOccurrenceOf (">", false, false);
    const juce::StringArray order { " DSP_TYPE=\"1\"", " NUM_DSP_CORE=\"2\"", " SAMPLING_RATE=\"2\"",
                                    " MIPS=\"45.2 12.1\"", " Memory1=\"0 0\"", " Memory7=\"0 3.5\"",
                                    " AUDIO_IO_BUFFER=\"0\"", " LOGIC_IO_BUFFER=\"0\"", " MODEL=\"Generic\"",
                                    " FILE_HASH=\"                                \"" };
    // A missing piece gives position -1, which is not greater than this start value or a later
    // position, so the single comparison checks presence and order together.
    int previous = -1;

    for (const auto& piece : order)
    {
        const int position = attributes.indexOf (piece);
        EXPECT_GT (position, previous) << piece << " in " << attributes;
        previous = position;
    }

    // The wrapper elements are searched with their line feeds included, which fixes the layout as
    // well: children first, then CPU, hardware and system.
    const int cpu = text.indexOf ("\n<CPU_COMP>\n<COMPONENT DEF_ID=\"65529\"");
    const int hardware = text.indexOf ("\n<HW_COMP>\n<COMPONENT DEF_ID=\"65531\"");
    const int system = text.indexOf ("\n<SYS_COMP>\n<COMPONENT DEF_ID=\"65530\"");
    EXPECT_GT (cpu, text.indexOf ("NAME=\"Mix\"")) << "the system modules follow the children";
    EXPECT_GT (hardware, cpu);
    EXPECT_GT (system, hardware);
    EXPECT_TRUE (text.contains ("\n</COMPONENT>\n</CPU_COMP>")) << text;
    EXPECT_FALSE (text.contains ("SYS_COMP_CORE2")) << "absent modules write nothing";

    // With one core the second value of each list is left out, though it was set earlier.
    schematic->setCoreCount (1);
    EXPECT_TRUE (fixture.saved (*schematic).contains (" MIPS=\"45.2\" Memory1=\"0\""));
}

TEST (SchematicContainer, ALoadedSchematicIsSavedBackByteForByte)
{
    XSchematicFixture fixture;
    auto first = fixture.loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix", 100, 200)
                                                              + M::moduleElement (DSPTestModules::analogInCard, 11, "Card"),
                                                          "MIPS=\"45.2 12.1\" Memory3=\"1 2\" DOC_TITLE=\"T\""));
    ASSERT_NE (first, nullptr);
    // The first save is the reference, not the input text, since saving writes attributes that the
    // input leaves out.
    const auto text = fixture.saved (*first, true);

    auto second = fixture.loadSchematic ("<ROOT>" + text + "</ROOT>");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (fixture.saved (*second, true), text);
}

TEST (SchematicContainer, OneMipsValueFillsCoreOneAndLeavesCoreTwo)
{
    XSchematicFixture fixture;
    auto schematic = fixture.makeSchematic();
    ASSERT_NE (schematic, nullptr);
    // Values left on the second core show what a load overwrites: MIPS has one number, so 7.5
    // stays, while Memory1 has one for both cores and replaces the 2.0.
    schematic->setMipsUse (1, 7.5);
    schematic->setMemoryUse (1, 0, 2.0);

    // Memory1 holds 3, 4 and 9 for two cores; the first two are taken and the 9 ends up in
    // neither.
    auto element = juce::parseXML ("<SCHEMATIC NUM_DSP_CORE=\"2\" MIPS=\"98.4536\" Memory1=\"\t3\r\n4 9\"/>");
    ASSERT_TRUE (schematic->XloadXML (*element));
    EXPECT_DOUBLE_EQ (schematic->getMipsUse (0), 98.4536);
    EXPECT_DOUBLE_EQ (schematic->getMipsUse (1), 7.5);
    EXPECT_DOUBLE_EQ (schematic->getMemoryUse (0, 0), 3.0);
    EXPECT_DOUBLE_EQ (schematic->getMemoryUse (1, 0), 4.0) << "blanks, tabs and line ends separate";
    EXPECT_EQ (schematic->getDSPType(), 0);
    EXPECT_EQ (schematic->getCoreCount(), 2);

    // Loading over the same object shows that an absent core count resets it to 1; the old 2 does
    // not carry over.
    auto bare = juce::parseXML ("<SCHEMATIC/>");
    ASSERT_TRUE (schematic->XloadXML (*bare));
    EXPECT_EQ (schematic->getCoreCount(), 1) << "absent: one core";
}

TEST (SchematicContainer, SystemModulesAreReachedByIdentifierWhenNoChildHasIt)
{
    XSchematicFixture fixture;
    // The mixer takes identifier 3, the number of the system module, to create a clash between a
    // child and a system module.
    auto schematic = fixture.loadSchematic (M::rackSchematic (M::moduleElement (mixer, 3, "Mix")
                                                              + M::moduleElement (DSPTestModules::analogInCard, 12, "Card")));
    ASSERT_NE (schematic, nullptr);
    ASSERT_NE (schematic->getCPUModule(), nullptr);
    ASSERT_NE (schematic->getHardwareModule(), nullptr);
    ASSERT_NE (schematic->getSystemModule(), nullptr);
    EXPECT_EQ (schematic->getSystemCore2Module(), nullptr);

    EXPECT_EQ (schematic->XgetChildByComponentID (1), schematic->getCPUModule());
    EXPECT_EQ (schematic->XgetChildByComponentID (2), schematic->getHardwareModule());
    // No child has 4 and there is no core 2 module, so the lookup ends in null; the name lookup
    // answers an unknown identifier with an empty string.
    EXPECT_EQ (schematic->XgetChildByComponentID (4), nullptr);
    EXPECT_NE (schematic->XgetChildByComponentID (3), schematic->getSystemModule()) << "the child comes first";
    EXPECT_EQ (schematic->XgetChildName (1), "CPU");
    EXPECT_EQ (schematic->XgetChildName (3), "Mix");
    EXPECT_EQ (schematic->XgetChildName (99), "");

    // The card's links to the system modules go by number: 1 hardware, 2 system, 3 CPU. This is
    // not the order of the identifiers, where the CPU is 1 and the hardware 2.
    auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (schematic->XgetChildByComponentID (12));
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getAssociatedModule (1), schematic->getHardwareModule());
    EXPECT_EQ (card->getAssociatedModule (2), schematic->getSystemModule());
    EXPECT_EQ (card->getAssociatedModule (3), schematic->getCPUModule());
}

TEST (SchematicContainer, ASystemElementThatNamesNoProcessingModuleFailsTheLoad)
{
    XSchematicFixture fixture;

    struct Case
    {
        const char* name;
        const char* element;
        const char* line;
    };

    const Case cases[] =
    {
        { "card module as CPU", "CPU_COMP", "XSchematicContainer::XloadXML: Error loading in cpu module." },
        { "card module as hardware", "HW_COMP", "XSchematicContainer::XloadXML: Error loading in hardward module." },
        { "card module as system", "SYS_COMP", "XSchematicContainer::XloadXML: Error loading in system module." },
        { "card module as core 2", "SYS_COMP_CORE2",
          "XSchematicContainer::XloadXML: Error loading in system module core2." },
    };

    for (const auto& c : cases)
    {
        // A new schematic for each case, so that a module from the case before cannot answer the
        // lookup of identifier 5.
        auto schematic = fixture.makeSchematic();
        ASSERT_NE (schematic, nullptr);
        XLogCapture log;
        // The card type can be built as a child but is no processing module, so the wrapper is
        // found and its content refused.
        auto element = juce::parseXML (juce::String ("<SCHEMATIC DSP_TYPE=\"1\"><") + c.element + ">"
                                       + M::moduleElement (DSPTestModules::analogInCard, 5, "Card") + "</" + c.element
                                       + "></SCHEMATIC>");
        EXPECT_FALSE (schematic->XloadXML (*element)) << c.name;
        EXPECT_TRUE (log.hasMessage (c.line)) << c.name << ": " << log.getMessages().joinIntoString ("|");
        EXPECT_EQ (schematic->XgetChildByComponentID (5), nullptr) << c.name;
    }
}

TEST (SchematicContainer, LoadsReportTheirFailures)
{
    XSchematicFixture fixture;
    XTemporaryFolder folder;
    // One file is well-formed but has no SCHEMATIC, the other breaks off inside a tag. Both end in
    // the same log line, as the file loader does not tell them apart; the buffer loader does.
    const auto noSchematic = folder.getFolder().getChildFile ("other.xml");
    ASSERT_TRUE (noSchematic.replaceWithText ("<ROOT><PANEL/></ROOT>"));
    const auto broken = folder.getFolder().getChildFile ("broken.xml");
    ASSERT_TRUE (broken.replaceWithText ("<ROOT><SCHEMATIC"));

    // Holding the load as a function lets one loop cover files, buffers and resources. An empty
    // line member marks the case whose message ends in parser text, where just the start is
    // compared.
    struct Case
    {
        const char* name;
        std::function<bool (XSchematicContainer&)> load;
        juce::String line;
    };

    // Kept in a named string because the table's lambdas refer to it and the buffer call takes a
    // bare pointer and size.
    const std::string parseable = "<ROOT><OTHER/></ROOT>";
    const std::string unparseable = "just text";

    const Case cases[] =
    {
        { "missing file", [&] (auto& s) { return s.XloadSchematicXML (folder.getFolder().getChildFile ("none.xml").getFullPathName()); },
          "XSchematicContainer::XloadSchematicXML: Schematic file does not exists!" },
        { "folder", [&] (auto& s) { return s.XloadSchematicXML (folder.getFolder().getFullPathName()); },
          "XSchematicContainer::XloadSchematicXML: Schematic file does not exists!" },
        { "empty path", [] (auto& s) { return s.XloadSchematicXML ({}); },
          "XSchematicContainer::XloadSchematicXML: Schematic file does not exists!" },
        { "no SCHEMATIC", [&] (auto& s) { return s.XloadSchematicXML (noSchematic.getFullPathName()); },
          "XSchematicContainer::XloadSchematicXML: Schematic Node not found, Invalid XML file!" },
        { "unparseable file", [&] (auto& s) { return s.XloadSchematicXML (broken.getFullPathName()); },
          "XSchematicContainer::XloadSchematicXML: Schematic Node not found, Invalid XML file!" },
        { "no data", [] (auto& s) { return s.XloadContainerXMLFromDataBuffer (nullptr, 10); },
          "XSchematicContainer->XloadContainerXMLFromDataBuffer: No data." },
        { "size 0", [&] (auto& s) { return s.XloadContainerXMLFromDataBuffer (parseable.data(), 0); },
          "XSchematicContainer->XloadContainerXMLFromDataBuffer: No data." },
        { "buffer without SCHEMATIC", [&] (auto& s) { return s.XloadContainerXMLFromDataBuffer (parseable.data(), parseable.size()); },
          "XSchematicContainer->XloadContainerXMLFromDataBuffer: Node NOT found:" },
        { "missing resource", [] (auto& s) { return s.XloadContainerXMLFromResource ("NoSuchSchematic_xml"); },
          {} },
    };

    for (const auto& c : cases)
    {
        auto schematic = fixture.makeSchematic();
        ASSERT_NE (schematic, nullptr);
        XLogCapture log;
        EXPECT_FALSE (c.load (*schematic)) << c.name;

        if (c.line.isNotEmpty())
        {
            EXPECT_TRUE (log.hasMessage (c.line)) << c.name << ": " << log.getMessages().joinIntoString ("|");
        }
        else
        {
            // Indexing an empty StringArray gives an empty string, so a missing message fails the
            // check without a crash.
            EXPECT_TRUE (log.getMessages()[0].startsWith ("XSchematicContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:NoSuchSchematic_xml *** Error : "))
                << c.name << ": " << log.getMessages().joinIntoString ("|");
        }
    }

    // The unparseable text has 9 characters, which is the size in the message; what follows comes
    // from the parser and is not compared.
    auto schematic = fixture.makeSchematic();
    XLogCapture log;
    EXPECT_FALSE (schematic->XloadContainerXMLFromDataBuffer (unparseable.data(), unparseable.size()));
    EXPECT_TRUE (log.getMessages()[0].startsWith (
        "XSchematicContainer->XloadContainerXMLFromDataBuffer: Cannot Parse XML from buffer. Buffer size:9 *** Error : "))
        << log.getMessages().joinIntoString ("|");
}

TEST (SchematicContainer, SavingAFileReplacesItWholeAndClearsTheModifiedStateEverywhere)
{
    XSchematicFixture fixture;
    XSettingsSandbox settings;
    XTemporaryFolder folder;
    auto schematic = fixture.loadSchematic (M::rackSchematic (M::moduleElement (mixer, 10, "Mix")));
    ASSERT_NE (schematic, nullptr);
    // Setting the flag on the schematic reaches the CPU module too, which gives the clearing after
    // a successful save something to undo.
    schematic->XsetModifiedState (true);
    ASSERT_TRUE (schematic->getCPUModule()->XisModified());

    {
        XLogCapture log;
        // A folder cannot be replaced by the saved file, so the save fails when it copies its work
        // file. The modified flag must survive, because nothing reached the target.
        EXPECT_FALSE (schematic->XsaveSchematicXML (folder.getFolder().getFullPathName(), true));
        EXPECT_TRUE (log.hasMessage ("XSchematicContainer::XsaveSchematicXML: Error copying temp file"))
            << log.getMessages().joinIntoString ("|");
        EXPECT_TRUE (schematic->XisModified());
        EXPECT_TRUE (folder.getFolder().isDirectory()) << "the folder is left alone";
    }

    const auto target = folder.getFolder().getChildFile ("design.xml");
    ASSERT_TRUE (target.replaceWithText ("old content"));
    ASSERT_TRUE (schematic->XsaveSchematicXML (target.getFullPathName(), true));
    EXPECT_FALSE (schematic->XisModified());
    EXPECT_FALSE (schematic->getCPUModule()->XisModified());
    EXPECT_FALSE (schematic->getHardwareModule()->XisModified());

    const auto content = target.loadFileAsString();
    EXPECT_TRUE (content.contains ("XML_TYPE=\"1\"")) << content;
    EXPECT_TRUE (content.contains ("\n<SCHEMATIC ")) << content;
    // Comparing with the work file proves that the old content is gone and was not appended to:
    // both hold the same text from start to end.
    EXPECT_EQ (settings.getApplicationFolder().getChildFile ("temp_Schematic.xml").loadFileAsString(), content)
        << "the work file stays";

    auto reloaded = fixture.makeSchematic();
    ASSERT_TRUE (reloaded->XloadSchematicXML (target.getFullPathName()));
    EXPECT_EQ (fixture.saved (*reloaded, true), fixture.saved (*schematic, true));
}

TEST (SchematicContainer, AddingAModuleGivesItTheFamilyAndWidensTheCanvas)
{
    XSchematicFixture fixture;
    auto schematic = fixture.loadSchematic (M::rackSchematic());
    ASSERT_NE (schematic, nullptr);
    EXPECT_EQ (schematic->XgetContainerWidth(), 3000);
    schematic->setResourceDirty (false);

    auto module = createObjectAs<XDSPCompilableComponent> (mixer, schematic.get());
    ASSERT_NE (module, nullptr);
    auto element = juce::parseXML (M::moduleElement (mixer, 0, "Wide", 2900, 100));
    ASSERT_TRUE (module->XloadXML (*element));
    ASSERT_EQ (module->XgetDSPType(), 0);
    // The raw pointer is taken before the move, since module is empty afterwards and the schematic
    // owns the object.
    auto* added = module.get();
    schematic->XaddChild (std::move (module));

    EXPECT_EQ (added->XgetDSPType(), 1);
    // The module at x 2900 sits close to the right edge of the 3000 wide canvas, so adding it
    // widens the canvas to 3300.
    EXPECT_EQ (schematic->XgetContainerWidth(), 2900 + 100 + 300);
    EXPECT_TRUE (schematic->isResourceDirty());

    schematic->setResourceDirty (false);
    added->XreConstructIOPointsFromDefinition();
    EXPECT_TRUE (schematic->isResourceDirty()) << "the schematic listens to its modules";
}

TEST (SchematicContainer, ModuleBroughtBackByUndoIsHeardAgain)
{
    XSchematicFixture fixture;
    auto schematic = fixture.loadSchematic (M::rackSchematic());
    ASSERT_NE (schematic, nullptr);
    auto module = createObjectAs<XDSPCompilableComponent> (mixer, schematic.get());
    ASSERT_NE (module, nullptr);
    auto* added = module.get();
    schematic->XaddChild (std::move (module));

    schematic->XremoveChild (added);
    schematic->XperformUndoAction();
    ASSERT_EQ (schematic->XgetChildCount(), 1);

    schematic->setResourceDirty (false);
    // Undo puts back the same object, so added can be used again here. Rebuilding its points sends
    // the change that the schematic must hear; if undo restored the child without the listener,
    // the flag would stay false.
    added->XreConstructIOPointsFromDefinition();
    EXPECT_TRUE (schematic->isResourceDirty()) << "the restored module still tells the schematic";
}

TEST (SchematicContainer, RemovingAModuleFirstRemovesItsPresets)
{
    XSchematicFixture fixture;
    XPresetRecordingDevice device;
    // Created with the device as parent, because the removal request travels up to it. The device
    // is declared first and so outlives the schematic.
    auto schematic = createObjectAs<XSchematicContainer> (XSchematicContainer::typeID, &device);
    ASSERT_NE (schematic, nullptr);
    auto element = juce::parseXML ("<SCHEMATIC>" + M::moduleElement (mixer, 10, "Mix") + "</SCHEMATIC>");
    ASSERT_TRUE (schematic->XloadXML (*element));

    schematic->XremoveChild (schematic->XgetChildByComponentID (10));
    ASSERT_EQ (device.removals.size(), 1u);
    EXPECT_EQ (device.removals[0], (std::array<int, 3> { -1, 0, 10 }));
    EXPECT_EQ (schematic->XgetChildCount(), 0);
}

TEST (SchematicContainer, SamplingRateRowOffersTheAllowedRates)
{
    XSchematicFixture fixture;
    auto schematic = fixture.loadSchematic (M::rackSchematic());
    ASSERT_NE (schematic, nullptr);
    // The codes are stored from 0 but offered from 1, so row value 1 stands for code 0, 48KHz.
    schematic->setAllowedSamplingRates ({ 0, 1, 2 });

    XObjectPropertyTable table;
    ASSERT_TRUE (schematic->XfillPropertyList (table, true, true));
    const auto* row = table.XgetEntry (XSchematicContainer::samplingRateRow);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->XgetChoiceTexts(), (juce::StringArray { "48KHz", "96KHz", "192KHz" }));
    EXPECT_EQ (row->XgetChoiceValues(), (juce::Array<int> { 1, 2, 3 }));
    EXPECT_EQ ((int) row->XgetValue(), 1);
    EXPECT_TRUE (table.XgetEntry (45)->XhasValue()) << "core 2's MIPS";
    EXPECT_TRUE (table.XgetEntry (59)->XhasValue()) << "core 2's memory 7";
    EXPECT_FALSE (table.XgetEntry (44)->XisReadOnly());

    schematic->XsetModifiedState (false);
    schematic->setResourceDirty (false);
    // Choosing the current rate is no change: the call returns false and leaves the modified flag
    // clear. Row value 2 then stores code 1 and sets both flags.
    EXPECT_FALSE (schematic->XsetPropertyValue (XSchematicContainer::samplingRateRow, 1)) << "the current rate";
    EXPECT_FALSE (schematic->XisModified());
    EXPECT_TRUE (schematic->XsetPropertyValue (XSchematicContainer::samplingRateRow, 2));
    EXPECT_EQ (schematic->getSamplingRate(), 1);
    EXPECT_TRUE (schematic->XisModified());
    EXPECT_TRUE (schematic->isResourceDirty());

    // A code read from a file at the end of the range is shown and replaced without wrapping round.
    schematic->setSamplingRate (std::numeric_limits<int>::max());
    // The largest int plus 1 is 2147483648, which needs 64 bits. In the other direction the
    // smallest int minus 1 leaves the int range as well; that value is refused and the stored code
    // stays.
    XObjectPropertyTable farOut;
    ASSERT_TRUE (schematic->XfillPropertyList (farOut, true, true));
    EXPECT_EQ ((juce::int64) farOut.XgetEntry (XSchematicContainer::samplingRateRow)->XgetValue(), (juce::int64) 1 << 31);
    EXPECT_FALSE (schematic->XsetPropertyValue (XSchematicContainer::samplingRateRow, std::numeric_limits<int>::min()));
    EXPECT_EQ (schematic->getSamplingRate(), std::numeric_limits<int>::max());
    EXPECT_TRUE (schematic->XsetPropertyValue (XSchematicContainer::samplingRateRow, 1));
    EXPECT_EQ (schematic->getSamplingRate(), 0);

    // With no rates allowed the row is still listed but has no value. Passing false as the second
    // argument makes row 44 read-only, where true left it editable above.
    schematic->setAllowedSamplingRates ({});
    XObjectPropertyTable empty;
    ASSERT_TRUE (schematic->XfillPropertyList (empty, false, true));
    EXPECT_FALSE (empty.XgetEntry (XSchematicContainer::samplingRateRow)->XhasValue());
    EXPECT_TRUE (empty.XgetEntry (44)->XisReadOnly());
}

TEST (SchematicContainer, ACloneIntoASchematicCopiesTheSystemModulesAndAssociatesTheCards)
{
    XSchematicFixture fixture;
    auto source = fixture.loadSchematic (M::rackSchematic (M::moduleElement (DSPTestModules::analogInCard, 12, "Card")));
    auto target = fixture.makeSchematic();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    // The target starts as a fresh schematic of the compact family, so what is checked afterwards
    // came from the clone: the rack family, its own copies of the system modules and the card.
    ASSERT_TRUE (source->XcloneChildren (target.get()));
    EXPECT_EQ (target->getDSPType(), 1);
    ASSERT_NE (target->getCPUModule(), nullptr);
    EXPECT_NE (target->getCPUModule(), source->getCPUModule());
    EXPECT_EQ (target->getCPUModule()->XgetName(), "CPU");
    EXPECT_EQ (target->getSystemCore2Module(), nullptr);

    auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (target->XgetChildByComponentID (12));
    ASSERT_NE (card, nullptr);
    // The copied card has to point at the target's modules; links copied as they were would lead
    // into source and dangle once it is destroyed.
    EXPECT_EQ (card->getAssociatedModule (1), target->getHardwareModule());
    EXPECT_EQ (card->getAssociatedModule (3), target->getCPUModule());
    EXPECT_EQ (card->XgetDSPType(), 1) << "the modules keep the rack family";
    EXPECT_TRUE (target->XisContainerKindInMask (2));
    EXPECT_FALSE (target->XisContainerKindInMask (1));
}

TEST (SchematicContainer, TheShippedDefaultSchematicsLoadAndSaveBackTheSame)
{
    // Declared before the schematics so that the shipped definitions stay in force while they are
    // created, loaded, saved and destroyed.
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    struct Case
    {
        const char* resource;
        int dspType;
        bool hasCore2;
        int children;
    };

    const Case cases[] =
    {
        { "Dravik_1U_Schematic_xml", 1, false, 4 },
        { "Dravik_2U_Schematic_xml", 1, true, 4 },
        { "Halvoran_0808_Schematic_xml", 0, false, 2 },
        { "Halvoran_1616_N_Schematic_xml", 0, false, 6 },
    };

    for (const auto& c : cases)
    {
        auto schematic = XSchematicFixture::makeSchematic();
        ASSERT_NE (schematic, nullptr);
        XLogCapture log;
        ASSERT_TRUE (schematic->XloadContainerXMLFromResource (c.resource))
            << c.resource << ": " << log.getMessages().joinIntoString ("|");
        EXPECT_EQ (schematic->getDSPType(), c.dspType) << c.resource;
        EXPECT_NE (schematic->getCPUModule(), nullptr) << c.resource;
        EXPECT_NE (schematic->getHardwareModule(), nullptr) << c.resource;
        EXPECT_EQ (schematic->getSystemCore2Module() != nullptr, c.hasCore2) << c.resource;
        EXPECT_EQ (schematic->XgetChildCount(), c.children) << c.resource;

        // The reference is again the first save, so a shipped schematic may differ from it in
        // layout without failing the test.
        const auto text = XSchematicFixture::saved (*schematic, true);
        auto again = XSchematicFixture::loadSchematic ("<ROOT>" + text + "</ROOT>");
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (XSchematicFixture::saved (*again, true), text) << c.resource;
    }
}
