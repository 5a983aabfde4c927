/*
 * Builds small control schematics from registered blocks and checks how the schematic container
 * validates, compiles, saves and loads them. SchematicFixture adds and links the blocks and
 * compiles to one file in a temporary folder, while its level, errorText and hash carry results
 * from call to call. Validating and compiling both number the blocks in processing order and
 * assign buffers to their outputs; a successful compile also keeps the highest buffer number,
 * writes the XML file and returns its MD5. Further tests cover netlist counters, the editor,
 * values reread from a device and links refused on load. ProtocolFixture adds real IO blocks to
 * test the collecting of protocol IDs.
 */
#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XControlSchematicContainer.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/XCompilableIO.h"
#include "schematic/XCompilableLink.h"
#include "schematic/XModulePresetValue.h"
#include "text/XTextTableLookup.h"

#include "XControlLogicTestObjects.h"
#include "XFakeDSPParameterValueSource.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Type IDs passed to block(); the matching classes must be registered in the fixture before a
    // block of the type is made.
    constexpr int logicTimer = 800105;
    constexpr int udpClient = 800005;
    constexpr int logicDelay = 800104;

    /** The real gates and plain blocks, made in a control schematic. */
    struct SchematicFixture : XControlLogicFixture
    {
        SchematicFixture()
        {
            XTextTableLookup::XregisterWithFoundation();
        }

        // Members are initialised in declaration order, so the registrations must stay above
        // owned, which is itself made through the class factory. Timer, client and delay are
        // registered as plain XCTLCompilableComponent, because these tests use their points and
        // numbers, not their logic.
        XScopedClassRegistration realAnd { "XCTLAND____CComponent", makePlainCreator<XCTLAND____CComponent>() };
        XScopedClassRegistration timers { "XCTLLTIMER_CComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration clients { "XCTLBUDPOUTCComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration delays { "XCTLLDELAY_CComponent", makePlainCreator<XCTLCompilableComponent>() };
        XScopedClassRegistration schematics { "XControlSchematicContainer", makePlainCreator<XControlSchematicContainer>() };

        std::unique_ptr<XControlSchematicContainer> owned = createObjectAs<XControlSchematicContainer> (130022);
        // Refers to the object held by owned, so it has to be declared after it.
        XControlSchematicContainer& schematic = *owned;
        XTemporaryFolder folder;

        /** A block of the type added to the schematic, with its points (the
            given input channels). */
        template <typename BlockType = XCTLCompilableComponent>
        BlockType* block (int typeID, int inputs = 0)
        {
            // The factory result is typed by BlockType; a null result is passed on to the caller,
            // which asserts on it before use.
            auto made = createObjectAs<BlockType> (typeID, &schematic);

            if (made == nullptr)
                return nullptr;

            // Setting the channel count builds the points as a side effect. Without a count
            // nothing has built them yet, so they are made from the definition explicitly.
            if (inputs > 0)
                made->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);
            else
                made->XreConstructIOPointsFromDefinition();

            // The raw pointer is taken before the move, which empties made. From then on the block
            // belongs to the schematic, and the returned pointer is valid only as long as the
            // block stays there.
            auto* b = made.get();
            schematic.XaddChild (std::move (made));
            return b;
        }

        // Makes the link at the output point of the source block and names both ends by component
        // ID and point index. Gives false when the output does not exist or when no compilable
        // link came back, so callers can assert on it.
        static bool connect (XCTLCompilableComponent& from, int out, XCTLCompilableComponent& to, int in)
        {
            auto* point = from.XgetOutputPoint (out);
            return point != nullptr
                && dynamic_cast<XCompilableLink*> (point->XcreateNewOutputLink (from.XgetComponentID(), out,
                                                                                to.XgetComponentID(), in)) != nullptr;
        }

        /** Two gates feeding each other, neither a source nor unconnected. */
        void addLoop()
        {
            // Each gate has one input, fed by the other's output, so no order exists in which both
            // come after their feed. The helper returns void because the ASSERT macros leave a
            // function without a value.
            auto* first = block (TestBlocks::logicAnd, 1);
            auto* second = block (TestBlocks::logicAnd, 1);
            ASSERT_TRUE (first != nullptr && second != nullptr);
            ASSERT_TRUE (connect (*first, 0, *second, 0));
            ASSERT_TRUE (connect (*second, 0, *first, 0));
        }

        juce::File target() const   { return folder.getFolder().getChildFile ("ProjectControlSchematic.xml"); }

        bool compile()
        {
            // The hash gets a dummy text first, so that a test can tell a hash that was written or
            // emptied from one never touched. The level and errorText are not reset: they keep
            // what an earlier call left.
            hash = "stale";
            return schematic.XsaveCompiledSchematic (target(), hash, level, errorText);
        }

        // True when neither buffer ID allocator is current any more. Tests ask this after
        // successful and failed runs alike, since an allocator left current would still be found
        // by the next run.
        static bool allocatorsCleared()
        {
            return XUniqueAudioIOBufferID::getCurrent() == nullptr && XUniqueLogicIOBufferID::getCurrent() == nullptr;
        }

        int level = 0;
        // Starts with a text of its own, so tests can see that messages are appended to it and
        // that a success leaves it alone.
        juce::String errorText { "before\n" };
        juce::String hash;
    };

    /** What the factory gave the editor to show. */
    class EditorDouble : public XBaseObject
    {
    public:
        // The object the editor was made for, as handed over by the creator; not owned.
        XBaseObject* subject = nullptr;
    };

    // Reads the buffer from output point 0 itself, not from the block. The result -1 means there
    // is no such point or it is not compilable, which differs from the 1 and 2 the tests expect.
    int outputBuffer (XCTLCompilableComponent& block)
    {
        auto* point = dynamic_cast<XCompilableIO*> (block.XgetOutputPoint (0));
        return point != nullptr ? (int) point->getIOBuffer() : -1;
    }

    // Saves the object's XML into memory. The text begins with a line break before the element,
    // which comparisons from the start must include. A failed save is recorded, but the text is
    // still returned.
    juce::String elementText (const XBaseObject& object)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (object.XsaveXML (stream, true, false, false));
        return stream.toString();
    }
}

//==============================================================================
TEST (ControlSchematicContainer, AnEmptySchematicChecksAndCompilesToAFileWithItsHash)
{
    SchematicFixture fixture;
    EXPECT_TRUE (fixture.schematic.XvalidateControlSchematic (fixture.level, fixture.errorText));
    EXPECT_TRUE (SchematicFixture::allocatorsCleared());

    // Marked as modified by hand, so that the cleared flag below can only come from the compile.
    fixture.schematic.XsetModifiedState (true);
    ASSERT_TRUE (fixture.compile());
    EXPECT_TRUE (SchematicFixture::allocatorsCleared());
    EXPECT_EQ (fixture.level, 0);
    EXPECT_EQ (fixture.errorText, "before\n");
    EXPECT_FALSE (fixture.schematic.XisModified());

    const auto file = fixture.target();
    const auto text = file.loadFileAsString();
    juce::MemoryOutputStream header;
    // Header and footer are produced by the same utilities, so the test follows their format
    // instead of repeating it.
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (header, 1));
    juce::MemoryOutputStream footer;
    ASSERT_TRUE (XUtility::XwriteXMLFileFooter (footer));

    EXPECT_TRUE (text.startsWith (header.toString())) << text;
    EXPECT_TRUE (text.endsWith (footer.toString())) << text;
    EXPECT_TRUE (text.contains ("\n<CTL_SCHEMATIC DEF_ID=\"130022\"")) << text;
    // The closing bracket right after the value pins MAX_IO_BUF as the last attribute. With no
    // blocks there is no output to number, so it is 0.
    EXPECT_TRUE (text.contains (" MAX_IO_BUF=\"0\">")) << "the last attribute: " << text;
    EXPECT_TRUE (text.contains ("</CTL_SCHEMATIC>")) << text;

    // The hash is recomputed from the file on disk, so it must cover header and footer as well as
    // the element. An MD5 has 16 bytes, hence 32 hexadecimal digits.
    EXPECT_EQ (fixture.hash, XUtility::XgetFileMD5HexString (file));
    EXPECT_EQ (fixture.hash.length(), 32);
    EXPECT_TRUE (fixture.hash.containsOnly ("0123456789abcdef")) << fixture.hash;
    EXPECT_EQ (fixture.folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file stays beside the target";
}

TEST (ControlSchematicContainer, LoadingReadsMaxIOBufferWithZeroWhenAbsent)
{
    SchematicFixture fixture;

    // The expected value is what the container holds after loading: a missing attribute counts as
    // 0 and a negative number is kept as it is, not clamped.
    struct Case { const char* name; const char* element; int expected; };
    const Case cases[] = {
        { "absent",   "<CTL_SCHEMATIC DEF_ID=\"130022\" NAME=\"Logic\"/>", 0 },
        { "positive", "<CTL_SCHEMATIC DEF_ID=\"130022\" MAX_IO_BUF=\"17\"/>", 17 },
        { "negative", "<CTL_SCHEMATIC DEF_ID=\"130022\" MAX_IO_BUF=\"-3\"/>", -3 },
    };

    for (const auto& c : cases)
    {
        // A new container per case, so that the 0 of the first case is not left over from another
        // one. Just the attributes are loaded here, no children.
        XControlSchematicContainer loaded;
        auto element = juce::parseXML (c.element);
        ASSERT_NE (element, nullptr) << c.name;
        EXPECT_TRUE (loaded.XloadXMLAttribute (*element)) << c.name;
        EXPECT_EQ (loaded.getMaxIOBuffer(), c.expected) << c.name;
        // Saving writes the loaded number back, even the 0 that the element did not have.
        EXPECT_TRUE (elementText (loaded).contains (" MAX_IO_BUF=\"" + juce::String (c.expected) + "\">")) << c.name;
    }
}

TEST (ControlSchematicContainer, ACompiledSchematicLoadsBackWithItsBlocksAndNumbers)
{
    SchematicFixture fixture;
    // The delay is added first although the timer feeds it, so the numbers checked after loading
    // come from the processing order and not from the order of adding.
    auto* delay = fixture.block (logicDelay, 1);
    auto* timer = fixture.block (logicTimer);
    ASSERT_TRUE (delay != nullptr && timer != nullptr);
    ASSERT_TRUE (SchematicFixture::connect (*timer, 0, *delay, 0));
    ASSERT_TRUE (fixture.compile());

    auto document = juce::parseXML (fixture.target());
    ASSERT_NE (document, nullptr);
    // The schematic is a child of the file's root element, so it has to be looked up before
    // loading.
    auto* element = document->getChildByName ("CTL_SCHEMATIC");
    ASSERT_NE (element, nullptr);

    auto loaded = createObjectAs<XControlSchematicContainer> (130022);
    ASSERT_NE (loaded, nullptr);
    ASSERT_TRUE (loaded->XloadXML (*element));
    // The timer's connected output has buffer 2, the highest in use; the delay's open output has
    // 1.
    EXPECT_EQ (loaded->getMaxIOBuffer(), 2);
    ASSERT_EQ (loaded->XgetChildCount(), 2);

    // Component IDs survive saving, which is how the block is found again. The delay is second in
    // order (1) and reads the timer's buffer 2.
    auto* loadedDelay = dynamic_cast<XCTLCompilableComponent*> (loaded->XgetChildByComponentID (delay->XgetComponentID()));
    ASSERT_NE (loadedDelay, nullptr);
    EXPECT_EQ (loadedDelay->getDynamicID(), 1);
    EXPECT_EQ (loadedDelay->getInputBuffer (0), 2);
}

TEST (ControlSchematicContainer, ABlockLoopFailsTheCheckAndTheCompileWithoutTraces)
{
    SchematicFixture fixture;
    auto* timer = fixture.block (logicTimer);
    ASSERT_NE (timer, nullptr);
    // A good compile comes first, to leave a file and a buffer count that the failures below must
    // not change. The lone timer's output is unconnected and gets buffer 1, hence the maximum of
    // 1.
    ASSERT_TRUE (fixture.compile());
    ASSERT_EQ (fixture.schematic.getMaxIOBuffer(), 1);
    const auto compiled = fixture.target().loadFileAsString();

    fixture.addLoop();

    {
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic.XvalidateControlSchematic (fixture.level, fixture.errorText));
        EXPECT_TRUE (log.hasMessage ("XControlSchematicContainer::xpreCompileSchematic: Invalid Sequence!"));
    }

    EXPECT_EQ (fixture.level, 2);
    EXPECT_EQ (fixture.errorText, "before\nInternal Error! Code=CTL0002\n") << "appended, not replaced";
    EXPECT_EQ (fixture.schematic.getMaxIOBuffer(), 1);
    EXPECT_TRUE (SchematicFixture::allocatorsCleared());

    // Only the text is cleared; the level is still 2 from the check above, so the repeated message
    // is what shows that the compile failed for the same reason.
    fixture.errorText = {};
    EXPECT_FALSE (fixture.compile());
    EXPECT_EQ (fixture.errorText, "Internal Error! Code=CTL0002\n");
    // A failed compile empties the hash instead of leaving the dummy text from compile().
    EXPECT_TRUE (fixture.hash.isEmpty());
    EXPECT_EQ (fixture.target().loadFileAsString(), compiled) << "the file of the last good compile stays";
    EXPECT_TRUE (SchematicFixture::allocatorsCleared());
}

TEST (ControlSchematicContainer, TheCheckNumbersBlocksButLeavesMaxIOBuffer)
{
    SchematicFixture fixture;
    auto* delay = fixture.block (logicDelay, 1);
    auto* timer = fixture.block (logicTimer);
    ASSERT_TRUE (delay != nullptr && timer != nullptr);
    ASSERT_TRUE (SchematicFixture::connect (*timer, 0, *delay, 0));

    // The check runs the same numbering as a compile: the timer's linked output gets 2 and the
    // delay's open one 1. The container's maximum stays 0 and no file is written, as both belong
    // to the compile.
    EXPECT_TRUE (fixture.schematic.XvalidateControlSchematic (fixture.level, fixture.errorText));
    EXPECT_EQ (outputBuffer (*timer), 2) << "numbering starts at 2";
    EXPECT_EQ (outputBuffer (*delay), 1) << "unconnected output";
    EXPECT_EQ (fixture.schematic.getMaxIOBuffer(), 0);
    EXPECT_FALSE (fixture.target().exists());

    ASSERT_TRUE (fixture.compile());
    EXPECT_EQ (fixture.schematic.getMaxIOBuffer(), 2);
    EXPECT_EQ (timer->getDynamicID(), 0) << "the timer feeds the delay, so it comes first though added second";
    EXPECT_EQ (delay->getDynamicID(), 1);
    // Receiving its numbers must not leave a block marked as changed by the user.
    EXPECT_FALSE (delay->XisModified());
    EXPECT_TRUE (fixture.target().loadFileAsString().contains (" MAX_IO_BUF=\"2\">"));
}

TEST (ControlSchematicContainer, SignalOutputsArePlacedLastUnlessTheyAreSourcesToo)
{
    SchematicFixture fixture;
    // The client is added first, so its last place below can only come from the ordering.
    auto* client = fixture.block (udpClient);
    auto* feedback = fixture.block<XTestFeedbackBlock> (TestBlocks::logicFeedback);
    auto* timer = fixture.block (logicTimer);
    ASSERT_TRUE (client != nullptr && feedback != nullptr && timer != nullptr);
    ASSERT_TRUE (SchematicFixture::connect (*timer, 0, *client, 0));

    ASSERT_TRUE (fixture.compile());
    // By its feed the client would be at level 2, one after the timer's 1. As a signal output it
    // gets the block count, 3, and so the last of the positions 0 to 2.
    EXPECT_EQ (client->getHopCount(), 3) << "the number of blocks, not the 2 its feed gives";
    EXPECT_EQ (feedback->getHopCount(), 1) << "source and output: the hop step's level";
    EXPECT_EQ (client->getDynamicID(), 2);
    // Being moved to the end does not affect the wiring: the client still reads the buffer the
    // timer writes.
    EXPECT_EQ (client->getInputBuffer (0), timer->getOutputBuffer (0));
}

TEST (ControlSchematicContainer, AddedBlocksGetTheRackTypeAndTheDocumentFitsThem)
{
    SchematicFixture fixture;
    EXPECT_EQ (fixture.schematic.XgetDeviceComponentID(), 0xFFFE);
    // The kind is bit 8 alone: the mask with just that bit matches, and the mask with all the
    // others does not.
    EXPECT_TRUE (fixture.schematic.XisContainerKindInMask (1 << 8));
    EXPECT_FALSE (fixture.schematic.XisContainerKindInMask (~(1 << 8)));
    EXPECT_TRUE (fixture.schematic.isEnlargedOnPaste());

    // A block read from an element that places it far out.
    auto* timer = fixture.block (logicTimer);
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (elementText (*timer).contains (" DSP_TYPE=\"1\"")) << elementText (*timer);

    // The timer's own element serves as a template. Its component ID is removed so that the copy
    // does not claim the timer's, and DSP_TYPE is set to 0 so that adding the block has something
    // to change.
    auto element = juce::parseXML (elementText (*timer));
    ASSERT_NE (element, nullptr);
    element->setAttribute ("X", 1000);
    element->setAttribute ("Y", 900);
    element->removeAttribute ("COMPONENT_ID");
    element->setAttribute ("DSP_TYPE", 0);

    auto far = createObjectAs<XCTLCompilableComponent> (logicTimer, &fixture.schematic);
    ASSERT_NE (far, nullptr);
    ASSERT_TRUE (far->XloadXML (*element));
    auto* farBlock = far.get();
    // Makes sure the type is still different before the block is added; otherwise the check after
    // it would prove nothing.
    ASSERT_FALSE (elementText (*farBlock).contains (" DSP_TYPE=\"1\""));
    fixture.schematic.XaddChild (std::move (far));

    EXPECT_TRUE (elementText (*farBlock).contains (" DSP_TYPE=\"1\""));
    // The document grows to the block's far edge plus a margin of 300 across and 200 down. For a
    // block at X 1000 that is 1000 plus its width plus 300.
    EXPECT_EQ (fixture.schematic.XgetContainerWidth(), 1000 + farBlock->getWidth() + 300);
    EXPECT_EQ (fixture.schematic.XgetContainerHeight(), 900 + farBlock->getHeight() + 200);
}

TEST (ControlSchematicContainer, TheEditorIsTheControlSchematicEditorOfKindFour)
{
    SchematicFixture fixture;
    juce::OwnedArray<XBaseObject> editors;
    int kind = -1;

    {
        // The editor class is not registered yet, so the request has to fail and leave the list
        // empty.
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic.XcreateObjectEditor (nullptr, kind, editors)) << "no editor class";
        EXPECT_TRUE (editors.isEmpty());
    }

    // Registered midway, so the same call now succeeds. The creator gets the schematic as its
    // context and stores it for the comparison at the end.
    XScopedClassRegistration editorClass { "XControlSchematicEditor", [] (XBaseObject*, void* context)
    {
        auto editor = std::make_unique<EditorDouble>();
        editor->subject = static_cast<XBaseObject*> (context);
        return std::unique_ptr<XBaseObject> (std::move (editor));
    } };

    EXPECT_TRUE (fixture.schematic.XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_EQ (kind, 4);
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), 220017);
    auto* editor = dynamic_cast<EditorDouble*> (editors[0]);
    ASSERT_NE (editor, nullptr);
    // The context travels as an untyped pointer and is read back as XBaseObject, so the
    // schematic's address is compared as that base too.
    EXPECT_EQ (editor->subject, static_cast<XBaseObject*> (&fixture.schematic));
}

TEST (ControlSchematicContainer, AFailingBlockInTheNetlistIsReportedByTheCounters)
{
    // Counters at the start, then the log line and the error text they should lead to. The limit
    // is 100 and reaching it is allowed. In the first case both counters are 101 but only
    // parameters are reported, so they are checked first; in the second, parameters at 100 pass
    // and the meters are named. With both at 100 the counters explain nothing and the general
    // error is given.
    struct Case { const char* name; juce::uint32 parameters; juce::uint32 meters; const char* log; const char* text; };
    const Case cases[] = {
        { "parameters above the limit", 101, 101,
          "XControlSchematicContainer::XgenerateNetlistParam: Parameter count exceed system limit. Count is:101",
          "Parameter count exceed system limit. Count is: 101\n has reached the maximum: 100\n" },
        { "meters above the limit", 100, 2000,
          "XControlSchematicContainer::XgenerateNetlistParam: Meter count exceed system limit. Count is:2000",
          "Meter count exceed system limit. Count is: 2000\n has reached the maximum: 100\n" },
        { "both within the limits", 100, 100,
          "XControlSchematicContainer::XgenerateNetlistParam: Unknown compile error!",
          "Internal Error! Code=SCH0006\n" },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case, because level and errorText would otherwise carry over and the
        // texts would pile up.
        SchematicFixture fixture;
        ASSERT_NE (fixture.block (TestBlocks::logicAnd, 2), nullptr) << c.name;
        // Copies, since the call takes counters it can change and the cases are constant.
        juce::uint32 parameters = c.parameters, meters = c.meters;

        // Without a netlist the block fails before it counts anything.
        XLogCapture log;
        EXPECT_FALSE (fixture.schematic.XgenerateNetlistParam (parameters, meters, nullptr, fixture.level,
                                                               fixture.errorText)) << c.name;
        EXPECT_TRUE (log.hasMessage (c.log)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (fixture.errorText, juce::String ("before\n") + c.text) << c.name;
        EXPECT_EQ (fixture.level, 2) << c.name;
    }
}

TEST (ControlSchematicContainer, EveryBlockWritesItsParametersIntoTheNetlist)
{
    SchematicFixture fixture;
    ASSERT_NE (fixture.block (TestBlocks::logicAnd, 2), nullptr);
    ASSERT_NE (fixture.block (logicDelay, 1), nullptr);
    XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
    // The netlist gets its header before the blocks write into it.
    netlist->XinitializeNetlistHeader (1, 1);
    juce::uint32 parameters = 0, meters = 0;

    EXPECT_TRUE (fixture.schematic.XgenerateNetlistParam (parameters, meters, netlist.get(), fixture.level,
                                                          fixture.errorText));
    // The counters add up over all blocks: 3 from the gate and 4 from the delay make 7.
    EXPECT_EQ (parameters, 3u + 4u) << "the gate's two inputs and output, the delay's four";
    EXPECT_EQ (fixture.level, 0);
    EXPECT_EQ (fixture.errorText, "before\n");
}

TEST (ControlSchematicContainer, ATargetThatCannotBeReplacedKeepsItsContentAndGivesNoHash)
{
    SchematicFixture fixture;
    const auto file = fixture.folder.writeFile ("ProjectControlSchematic.xml", "previous");
    // The compile writes a temporary file and then copies it over the target. Write protection
    // makes that last step fail, after the schematic itself compiled well.
    ASSERT_TRUE (file.setReadOnly (true));

    XLogCapture log;
    EXPECT_FALSE (fixture.compile());
    EXPECT_TRUE (log.hasMessage ("XControlSchematicContainer::XsaveControlSchematicXML: Error copying temp file"))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (fixture.hash.isEmpty());
    EXPECT_EQ (fixture.level, 0) << "a file failure leaves the level";
    EXPECT_EQ (fixture.errorText, "before\n");
    EXPECT_EQ (file.loadFileAsString(), "previous");
    EXPECT_TRUE (SchematicFixture::allocatorsCleared());
    // Makes the file writable again before the temporary folder is cleaned up.
    file.setReadOnly (false);
}

TEST (ControlSchematicContainer, TheFactoryMakesTheControlSchematic)
{
    // No fixture here: the class must come from the regular registration, not from a scoped one of
    // the tests.
    XregisterControlLogicClasses();
    auto made = XBaseObject::XcreateObject (130022, nullptr);
    ASSERT_NE (made, nullptr);
    EXPECT_TRUE (elementText (*made).startsWith ("\n<CTL_SCHEMATIC DEF_ID=\"130022\""));

    // How the project, below the blocks' library, reaches it.
    auto* role = dynamic_cast<ControlSchematicRole*> (made.get());
    // The role is another base of the same object, reached by a cast across; made keeps the
    // ownership.
    ASSERT_NE (role, nullptr);
    int level = 0;
    juce::String errorText;
    EXPECT_TRUE (role->XvalidateControlSchematic (level, errorText));
    EXPECT_EQ (level, 0);
}

TEST (ControlSchematicContainer, BlocksRereadTheirCurrentValuesFromTheControllerDevice)
{
    SchematicFixture fixture;
    auto* gate = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_NE (gate, nullptr);
    const auto inState = XModulePresetValue::makeKey (9, 0, 0, 0);   // channel 0's "In State", default 0

    // Not passed to the schematic: while it exists, it is what the blocks' value requests reach,
    // and it records each as device and key.
    XFakeDSPParameterValueSource proxies;
    EXPECT_TRUE (fixture.schematic.XreGenerateCurrentValueLists (0));
    EXPECT_TRUE (proxies.requests.empty()) << "device 0 asks nobody";

    // The first pass finds no values in the fake; it serves to learn which keys the blocks ask
    // for.
    EXPECT_TRUE (fixture.schematic.XreGenerateCurrentValueLists (0x1234));
    ASSERT_FALSE (proxies.requests.empty());

    for (const auto& [device, key] : proxies.requests)
    {
        EXPECT_EQ (device, 0x1234u);
        // Each requested key gets the value 1, which differs from the gate's default of 0.
        proxies.setValue (device, key, 1);
    }

    // The second pass finds the values and stores them in the blocks.
    fixture.schematic.XreGenerateCurrentValueLists (0x1234);
    juce::var value;
    ASSERT_TRUE (gate->XgetCurrentValue (inState, value));
    EXPECT_EQ ((int) value, 1) << "the device's value replaces the default";
}

//==============================================================================
namespace
{
    /** The schematic with the real IO blocks, bound as each case says. */
    struct ProtocolFixture : SchematicFixture
    {
        // Registering in the derived fixture is early enough, as the IO blocks are made only in
        // the test bodies.
        XScopedClassRegistration numericBlocks { "XCTLNumericIOModuleComponent", makePlainCreator<XCTLNumericIOModuleComponent>() };
        XScopedClassRegistration binaryBlocks { "XCTLBinaryIOModuleComponent", makePlainCreator<XCTLBinaryIOModuleComponent>() };

        // Adds an IO block bound to a generic parameter that carries just the protocol ID. The
        // changed flag is required by the setter and not looked at.
        void addGeneric (int protocolID, int typeID = 800001)
        {
            auto* ioBlock = block<XCTLIOModuleComponent> (typeID);
            ASSERT_NE (ioBlock, nullptr);
            XDSPGenericParameterID identifier;
            bool changed = false;
            identifier.XsetProtocolID (protocolID, changed);
            ASSERT_TRUE (ioBlock->XsetBindingFromParameterID (identifier));
        }

        // Adds an IO block bound to a device parameter, which has no generic protocol. If its
        // number 5 were taken for a protocol ID, it would turn up in the test that expects an
        // empty list.
        void addDeviceBound()
        {
            auto* ioBlock = block<XCTLIOModuleComponent> (800001);
            ASSERT_NE (ioBlock, nullptr);
            XDSPTavrinParameterID identifier;
            identifier.XsetParamID (5);
            ASSERT_TRUE (ioBlock->XsetBindingFromParameterID (identifier));
        }

        // Takes the list by value, so each call starts from exactly what the test passes, and
        // returns it as the schematic extended it.
        juce::Array<int> collect (juce::Array<int> start = {})
        {
            schematic.XcollectGenericProtocolIDs (start);
            return start;
        }
    };
}

TEST (ControlSchematicContainer, CollectsEachGenericProtocolOfItsIOBlocksOnceInTheOrderMet)
{
    ProtocolFixture f;
    f.addGeneric (5);
    f.addDeviceBound();
    f.block<XCTLIOModuleComponent> (800001);   // bound to nothing
    f.block (TestBlocks::logicAnd, 1);
    f.addGeneric (7, 800006);
    f.addGeneric (5);

    // The first 5 is taken, the device-bound block, the unbound one and the gate give nothing, 7
    // is added, and the second 5 is already listed.
    EXPECT_EQ (f.collect(), (juce::Array<int> { 5, 7 }));
    EXPECT_EQ (f.collect ({ 7 }), (juce::Array<int> { 7, 5 })) << "a listed protocol is not added again";
    // Starting from 9 and 5, both stay in front, the 5 met first is skipped and only 7 is
    // appended.
    EXPECT_EQ (f.collect ({ 9, 5 }), (juce::Array<int> { 9, 5, 7 })) << "the list keeps what it held";
}

TEST (ControlSchematicContainer, CollectsNoProtocolWithoutGenericBindings)
{
    ProtocolFixture f;
    f.addDeviceBound();
    f.block<XCTLIOModuleComponent> (800006);

    EXPECT_TRUE (f.collect().isEmpty());
    EXPECT_EQ (f.collect ({ 3 }), (juce::Array<int> { 3 }));
}

TEST (ControlSchematicContainer, ALoadedLinkFromANumericOutputOntoALogicInputIsRefused)
{
    SchematicFixture fixture;
    XScopedClassRegistration constants { "XCTLNCONST_CComponent", makePlainCreator<XCTLCompilableComponent>() };
    auto* timer = fixture.block (logicTimer);
    auto* constant = fixture.block (800300);
    auto* gate = fixture.block (TestBlocks::logicAnd, 2);
    ASSERT_TRUE (timer != nullptr && constant != nullptr && gate != nullptr);

    // The canvas never draws such a link; a file can still hold one.
    ASSERT_TRUE (SchematicFixture::connect (*timer, 0, *gate, 0));
    // Making the link directly succeeds even though the kinds differ, so the refusal tested here
    // belongs to loading.
    ASSERT_TRUE (SchematicFixture::connect (*constant, 0, *gate, 1));
    const auto element = juce::parseXML (elementText (fixture.schematic));
    ASSERT_NE (element, nullptr);

    auto loaded = createObjectAs<XControlSchematicContainer> (130022);
    XLogCapture log (XUtility::XlogError);
    // A refused link is logged as an error but does not fail the load; the blocks and the
    // remaining links still arrive.
    ASSERT_TRUE (loaded->XloadXML (*element));
    EXPECT_TRUE (log.hasMessage ("XBaseContainer->XloadContainerXML: Component ID " + juce::String (constant->XgetComponentID())
                                 + ": Link refused, it joins a point of kind Controller Numeric (18) to one of kind "
                                   "Controller Logic (17): SRCID=" + juce::String (constant->XgetComponentID())
                                 + " SRCIDX=0 DSTID=" + juce::String (gate->XgetComponentID()) + " DSTIDX=1"))
        << log.getMessages().joinIntoString ("\n");

    auto* loadedGate = dynamic_cast<XConnectivityComponent*> (loaded->XgetChildByComponentID (gate->XgetComponentID()));
    ASSERT_NE (loadedGate, nullptr);
    EXPECT_NE (loadedGate->XgetInputPoint (0)->getInputLink(), nullptr) << "the logic link stays";
    // The refused link leaves no trace at the gate: input 1 is simply unconnected.
    EXPECT_EQ (loadedGate->XgetInputPoint (1)->getInputLink(), nullptr);
}
