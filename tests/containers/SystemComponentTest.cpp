/*
 * Takes system components through saving, loading, drawing, bills of material, property sheets,
 * cloning and undo. Each test fills its own SystemViewFixture, joins an output point of one
 * component to an input point of another, and then compares saved text, DXF entities or object
 * pointers. A cable shows up in three places that have to agree: the output it leaves, the input
 * it reaches, and the saved element of its source. Several tests therefore look at the same cable
 * from both ends. Pictures used by a drawing are found in an export state reached through
 * XUtility, not in the component.
 */
#include "XContainerTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"

#include "model/XObjectPropertyTable.h"

#include <gtest/gtest.h>

namespace
{
    // One row number serves both XsetPropertyValue and the entries of a filled
    // XObjectPropertyTable. If a component moves maker or model to another row, these two
    // constants have to move with it, or the tests write to one place and read from another.
    constexpr int manufacturerRow = 20;
    constexpr int modelRow = 42;

    /** A bill of material of one component as the project walk asks for it. */
    struct BillOfMaterial
    {
        // A std::unique_ptr can't be copied, so the item goes in by reference. Whatever the local
        // still owns after the call dies with this constructor, and only the objects placed in
        // lines stay readable for the test.
        explicit BillOfMaterial (XComponent& component)
        {
            auto item = std::make_unique<XBOMItem>();
            component.XfillBOMList (item, true, added, lines, true, equipment, cables);
        }

        // The array owns its items, so a reference to a line, such as the one taken in the test
        // further down, is good only as long as this struct lives.
        juce::OwnedArray<XBOMItem> lines;
        bool added = false;
        // Both counts start from zero for each bill, which is why the first line of a connected
        // component is expected to carry item number 1 and cable number 1.
        int equipment = 0;
        int cables = 0;
    };

    // Returns copies in drawing order, and an empty vector when nothing matches. The order matters
    // to callers: the drawing test takes the first MTEXT for the name bar and compares the pins in
    // the sequence they were written.
    std::vector<XDXFEntity> entitiesOfType (const std::vector<XDXFEntity>& entities, const juce::String& type)
    {
        std::vector<XDXFEntity> found;

        for (const auto& entity : entities)
            if (entity.type == type)
                found.push_back (entity);

        return found;
    }
}

//==============================================================================
TEST (SystemComponent, SavesItsConnectorsWithTheCablesLeavingThemInsideItsElement)
{
    SystemViewFixture fixture;
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp");
    auto* speaker = fixture.add (SystemTypes::amplifier, "Speaker");
    // The arguments read source, output index, destination, input index. The cable runs from the
    // amplifier's only output to the speaker's only input, so just one of the two saved elements
    // may contain it.
    auto* cable = SystemViewFixture::connect (*amplifier, 0, *speaker, 0);
    ASSERT_NE (cable, nullptr);
    cable->XsetPropertyValue (XSystemLink::cableIDRow, "7");

    const auto saved = savedElement (*amplifier);

    // The skeleton drops the attributes but keeps tags and line breaks. It thereby pins the
    // nesting, with SA_LNK inside SA_OUT, and also the layout: an empty point closes on its own
    // line, while one holding a cable breaks before the cable.
    EXPECT_EQ (tagSkeleton (saved), "\n<COMPONENT>\n<SA_IN></SA_IN>\n<SA_OUT>\n<SA_LNK>\n</SA_LNK></SA_OUT>\n</COMPONENT>");
    // The component ID is read from the object because the container's numbering is not fixed by
    // this test, while the type ID 70000 is expected literally.
    EXPECT_TRUE (saved.startsWith ("\n<COMPONENT DEF_ID=\"70000\" COMP_ID=\"" + juce::String (amplifier->XgetComponentID())));
    EXPECT_TRUE (saved.contains (" NAME=\"Amp\" NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\" CH_OFFSET_DONE=\"TRUE\" NUM_IN=\"1\" NUM_OUT=\"1\">"))
        << saved;
    EXPECT_TRUE (saved.contains ("\n<SA_LNK DEF_ID=\"290004\"")) << saved;
    // The closing bracket is part of the searched text, so this also demands that the cable ID is
    // the last attribute of its tag.
    EXPECT_TRUE (saved.contains (" CABLE=\"7\">")) << saved;

    EXPECT_EQ (tagSkeleton (savedElement (*speaker)), "\n<COMPONENT>\n<SA_IN></SA_IN>\n<SA_OUT></SA_OUT>\n</COMPONENT>")
        << "a cable is saved at its source only";
}

TEST (SystemComponent, SavingLoadingAndSavingAgainGivesTheSameText)
{
    SystemViewFixture fixture;
    // The ampersand here and the quotes and angle brackets below are characters XML has to escape.
    // A value escaped twice or not at all would either stop the parsing or come back changed.
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp & Co", 2, 2);
    auto* dante = fixture.add (SystemTypes::danteBox, "Stage box", 2, 0);
    auto* speaker = fixture.add (SystemTypes::amplifier, "Speaker", 1, 1);
    amplifier->XsetPropertyValue (manufacturerRow, "Maker \"A\"");
    amplifier->XsetPropertyValue (modelRow, "X-2000");
    amplifier->XgetInputPoint (1)->xsetLabel ("Left <main>");
    SystemViewFixture::connect (*amplifier, 1, *speaker, 0)->XsetPropertyValue (XSystemLink::cableDescriptionRow, "2 m");
    // This cable starts and ends at the same component, so loading has to join a link whose
    // destination is the very component it is stored in.
    SystemViewFixture::connect (*dante, 0, *dante, 1);

    const auto first = fixture.save();

    // parseXML gives back null for malformed text, so this assertion catches bad escaping before
    // the loader is involved.
    auto element = juce::parseXML (first);
    ASSERT_NE (element, nullptr);
    auto loaded = createObjectAs<XTestUndoable> (TestTypes::uniqueContainer);
    ASSERT_TRUE (loaded->XloadXML (*element));

    juce::MemoryOutputStream second;
    ASSERT_TRUE (loaded->XsaveXML (second, false, false, false));
    // Equal texts show that a round trip is stable, but a value dropped by the first save would be
    // missing from both. The checks that follow compare the loaded objects with the values set
    // above for that reason.
    EXPECT_EQ (second.toString(), first);

    // Looking the copies up by the originals' IDs works only if loading keeps the saved component
    // IDs. The cables depend on this as well, since a link element names its ends by ID.
    auto* amplifierCopy = dynamic_cast<XSystemComponent*> (loaded->XgetChildByComponentID (amplifier->XgetComponentID()));
    auto* speakerCopy = dynamic_cast<XSystemComponent*> (loaded->XgetChildByComponentID (speaker->XgetComponentID()));
    ASSERT_TRUE (amplifierCopy != nullptr && speakerCopy != nullptr);
    EXPECT_EQ (amplifierCopy->XgetName(), "Amp & Co");
    EXPECT_EQ (amplifierCopy->getManufacturerText(), "Maker \"A\"");
    EXPECT_EQ (amplifierCopy->getModelText(), "X-2000");
    EXPECT_EQ (amplifierCopy->getInputChannels(), 2);
    EXPECT_EQ (amplifierCopy->XgetInputPoint (1)->getLabel(), "Left <main>");

    // Only the amplifier's output held this cable in the file. Finding it at the speaker's input
    // means the loader resolved the destination, and the next check requires both ends to share
    // one link object instead of two equal ones.
    auto* cable = speakerCopy->XgetInputPoint (0)->getInputLink();
    ASSERT_NE (cable, nullptr) << "the cable is joined again";
    EXPECT_EQ (amplifierCopy->XgetOutputPoint (1)->getOutputLinks()[0], cable);
    EXPECT_EQ (dynamic_cast<XSystemLink*> (cable)->getCableDescription(), "2 m");
}

TEST (SystemComponent, NetworkAudioInputsAndOutputsAreNumberedApart)
{
    SystemViewFixture fixture;
    auto* box = fixture.add (SystemTypes::danteBox, "Box", 2, 0);

    // Net (both directions), Rx 1, Line 1, Rx 2, Line 2; Tx.
    EXPECT_EQ (baseLabelsOfPoints (box->getInputPoints()), juce::StringArray ({ "Net", "Rx 1", "Line 1", "Rx 2", "Line 2" }));
    ASSERT_EQ (box->getOutputPoints().size(), 1);

    // The Rx points sit at positions 1 and 3 and count 0 and 1, skipping the Line point between
    // them. The output starts at 0 again instead of going on with 2, which shows the two
    // directions are counted separately. The same expectations run on the built and on the loaded
    // component.
    const auto check = [] (const XSystemComponent& component, const juce::String& when)
    {
        EXPECT_EQ (component.XgetInputPoint (1)->XgetDanteIndex(), 0) << when;
        EXPECT_EQ (component.XgetInputPoint (3)->XgetDanteIndex(), 1) << when;
        EXPECT_EQ (component.XgetOutputPoint (0)->XgetDanteIndex(), 0) << when;
        EXPECT_FALSE (component.XgetInputPoint (2)->hasDanteIndex()) << when;
    };

    check (*box, "built");

    const auto saved = savedElement (*box);
    // Equal first and last positions mean at most one occurrence. They would also be equal, both
    // -1, if the attribute were missing altogether, and the next check rules that out.
    EXPECT_EQ (saved.indexOf ("DANTE_IDX"), saved.lastIndexOf ("DANTE_IDX")) << "index 0 is not written";
    EXPECT_TRUE (saved.contains (" DANTE_IDX=\"1\"")) << saved;

    // Numbered again when read, whatever the file says.
    auto element = juce::parseXML (saved.replace ("DANTE_IDX=\"1\"", "DANTE_IDX=\"9\""));
    // The text handed to this object says 9 where 1 was saved. A loader that kept the stored
    // number would give the second Rx point index 9 and fail the check for 1.
    auto loaded = createObjectAs<XSystemComponent> (SystemTypes::danteBox, fixture.container.get());
    ASSERT_TRUE (loaded->XloadXML (*element));
    check (*loaded, "loaded");
}

//==============================================================================
TEST (SystemComponent, TheDrawingShowsTheBoxTheIconAndTheConnectorsDownItsEdges)
{
    SystemViewFixture fixture;
    // The image definitions outlive a single export, so expecting exactly one of them below holds
    // only if earlier drawings have left none behind.
    XImageListCleaner cleaner;
    auto component = fixture.make (SystemTypes::amplifier, "Amp", 2, 2);
    auto element = juce::parseXML ("<COMPONENT NAME=\"Amp\" X=\"100\" Y=\"200\" WIDTH=\"90\" HEIGHT=\"80\""
                                   " NUM_IN=\"2\" NUM_OUT=\"2\"/>");
    ASSERT_TRUE (component->XloadXML (*element));

    juce::MemoryOutputStream dxf;
    int handles = 1000;
    // With the origin at y 1000 and drawing coordinates growing upwards, a component y is
    // subtracted: the top edge at 200 lands at 800, and everything inside the box is measured down
    // from there.
    ASSERT_TRUE (component->XexportDXF (dxf, { 0, 1000 }, { 0, 0 }, handles));
    const auto entities = readDXFEntities (dxf.toString());

    const auto images = entitiesOfType (entities, "IMAGE");
    ASSERT_EQ (images.size(), 1u);

    // The picture is centred in a box 4 narrower than the component, 3 inside
    // its left edge, hanging from 19 below its top.
    const auto scale = images[0].get (11).getDoubleValue();
    // Group 11 of an IMAGE holds the width of one pixel, and groups 13 and 23 the size in pixels.
    // The room is 90 - 4 = 86: a picture 172 pixels wide would be drawn at 0.5, and one of 86 or
    // less keeps scale 1.
    const auto pictureWidth = scale * images[0].getInt (13);
    EXPECT_NEAR (scale, juce::jmin (1.0, 86.0 / images[0].getInt (13)), 0.0001);
    // Half of the unused width is taken off the insertion point, so what remains must be the left
    // edge of the room, 100 + 3 = 103, for a picture of whatever size.
    EXPECT_NEAR (images[0].get (10).getDoubleValue() - (86.0 - pictureWidth) / 2, 103.0, 0.01);
    // The insertion point is the lower left corner. Adding the drawn height gives the upper edge,
    // 1000 - 200 - 19 = 781.
    EXPECT_NEAR (images[0].get (20).getDoubleValue() + scale * images[0].getInt (23), 1000 - 200 - 19, 0.01);
    ASSERT_EQ (XUtility::XgetDXFExportState().imageDefinitions.size(), 1);
    EXPECT_EQ (XUtility::XgetDXFExportState().imageDefinitions[0]->fileName, "Amplifier_Symbol_png");

    // The pins: 13 x 6 blocks, inputs at x + 2, outputs at x + width - 15, from 37 below the top, 10 apart.
    juce::Array<juce::Rectangle<int>> pins;

    for (const auto& hatch : entitiesOfType (entities, "HATCH"))
    {
        const auto box = hatchBounds (hatch);

        // Width alone tells a pin from the other filled areas, so another fill that became 13 wide
        // would join the list and break the comparison.
        if (box.getWidth() == 13)
            pins.add (box);
    }

    // Inputs start at 100 + 2 = 102 and outputs at 100 + 90 - 15 = 175. The first row is at 1000 -
    // 200 - 37 = 763 and the second 10 lower at 753. The sequence counts too: inputs before
    // outputs, each from top to bottom.
    const juce::Array<juce::Rectangle<int>> expected { juce::Rectangle<int> (102, 763, 13, 6),
                                                       juce::Rectangle<int> (102, 753, 13, 6),
                                                       juce::Rectangle<int> (175, 763, 13, 6),
                                                       juce::Rectangle<int> (175, 753, 13, 6) };
    EXPECT_EQ (pins, expected);

    const auto texts = entitiesOfType (entities, "MTEXT");
    ASSERT_FALSE (texts.empty());
    EXPECT_EQ (texts[0].getText(), "Amp") << "the name bar first";
}

TEST (SystemComponent, WithoutADefinitionItHasNoConnectorsAndAnUnnamedIcon)
{
    SystemViewFixture fixture;
    XImageListCleaner cleaner;
    // The capture has to exist before the component is made, because the missing definition is
    // reported when its points are built.
    XLogCapture log;
    auto component = fixture.make (SystemTypes::undefined, "Thing");

    EXPECT_TRUE (component->getInputPoints().isEmpty());
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                           "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: no defintion found!"));

    juce::MemoryOutputStream dxf;
    int handles = 1000;
    // A missing definition is no reason to fail: the export reports success and still registers
    // one picture.
    EXPECT_TRUE (component->XexportDXF (dxf, { 0, 1000 }, { 0, 0 }, handles));
    ASSERT_EQ (XUtility::XgetDXFExportState().imageDefinitions.size(), 1);
    EXPECT_EQ (XUtility::XgetDXFExportState().imageDefinitions[0]->fileName, "");
}

//==============================================================================
TEST (SystemComponent, ItsBillOfMaterialLineCarriesMakerModelAndTheFirstCable)
{
    SystemViewFixture fixture;
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp", 1, 2);
    auto* speaker = fixture.add (SystemTypes::amplifier, "Speaker", 2, 1);
    speaker->XsetPropertyValue (manufacturerRow, "Loud Inc");
    speaker->XsetPropertyValue (modelRow, "L1");

    {
        // The inner scope ends this bill before the cables are made. Without a cable the component
        // still gets one line, with the word None in place of a connection.
        BillOfMaterial unconnected (*speaker);
        ASSERT_EQ (unconnected.lines.size(), 1);
        EXPECT_EQ (unconnected.lines[0]->inputConnection.get(), "None");
        EXPECT_EQ (unconnected.lines[0]->manufacturer.get(), "Loud Inc");
        EXPECT_EQ (unconnected.lines[0]->model.get(), "L1");
    }

    auto* first = SystemViewFixture::connect (*amplifier, 0, *speaker, 0);
    // The second cable gets its ID before the first does, yet the bill is expected to list 7
    // before 8, so the order of edits can't be what sorts the lines.
    SystemViewFixture::connect (*amplifier, 1, *speaker, 1)->XsetPropertyValue (XSystemLink::cableIDRow, "8");
    first->XsetPropertyValue (XSystemLink::cableIDRow, "7");
    first->XsetPropertyValue (XSystemLink::cableTypeRow, "Speakon");
    first->XsetPropertyValue (XSystemLink::cableLengthRow, "10 m");
    first->XsetPropertyValue (XSystemLink::cableDescriptionRow, "Stage left");

    // Editing the model row is the component base's business, and the list follows it.
    EXPECT_TRUE (speaker->XsetPropertyValue (modelRow, "L2"));

    BillOfMaterial connected (*speaker);
    // Two cables give two lines, not three: the component's own line also carries the first cable,
    // and only further cables add lines.
    ASSERT_EQ (connected.lines.size(), 2);
    const auto& line = *connected.lines[0];
    EXPECT_EQ (line.name.get(), "Speaker");
    EXPECT_EQ (line.model.get(), "L2");
    EXPECT_EQ (line.inputConnection.get(), "Input 1(Audio)");
    EXPECT_EQ (line.cableID.get(), "7");
    EXPECT_EQ (line.wireType.get(), "Speakon");
    EXPECT_EQ (line.cableLength.get(), "10 m");
    EXPECT_EQ (line.cableDescription.get(), "Stage left");
    EXPECT_EQ (line.itemNumber, 1);
    EXPECT_EQ (line.cableNumber, 1);
    EXPECT_EQ (connected.lines[1]->cableID.get(), "8");
    // A value that is absent, and not merely empty, sets a line holding only a cable apart from a
    // line that describes a component.
    EXPECT_FALSE (connected.lines[1]->model.isPresent()) << "a cable line of its own";

    XLogCapture log;
    // A null owner must lead to a logged error instead of a crash. The remaining arguments are
    // valid, so the message can only come from the missing item.
    std::unique_ptr<XBOMItem> none;
    bool added = false;
    int equipment = 0, cables = 0;
    speaker->XfillBOMList (none, true, added, connected.lines, true, equipment, cables);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XSystemComponent::XfillBOMList: null bomData"));
}

TEST (SystemComponent, ThePropertySheetShowsMakerAndModel)
{
    SystemViewFixture fixture;
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp");
    amplifier->XsetPropertyValue (manufacturerRow, "Maker");
    amplifier->XsetPropertyValue (modelRow, "M1");

    XObjectPropertyTable table;
    EXPECT_TRUE (amplifier->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (manufacturerRow)->XgetValue().toString(), "Maker");
    EXPECT_EQ (table.XgetEntry (modelRow)->XgetValue().toString(), "M1");
    EXPECT_FALSE (table.XgetEntry (modelRow)->XisReadOnly());
    // The amplifier was added without channel counts, so the fixture's default of one input is
    // what the sheet shows.
    EXPECT_EQ ((int) table.XgetEntry (XModuleConnectivityComponent::inputChannelsRow)->XgetValue(), 1);

    XObjectPropertyTable readOnly;
    // Only the second argument differs from the call above, and it alone turns maker and model
    // from editable into read-only entries.
    amplifier->XfillPropertyList (readOnly, false, true);
    EXPECT_TRUE (readOnly.XgetEntry (manufacturerRow)->XisReadOnly());
    EXPECT_TRUE (readOnly.XgetEntry (modelRow)->XisReadOnly());
}

TEST (SystemComponent, ACopyHasConnectorsOfItsOwnWithTheOriginalsSettings)
{
    SystemViewFixture fixture;
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp", 2, 1);
    auto* speaker = fixture.add (SystemTypes::amplifier, "Speaker");
    amplifier->XgetInputPoint (1)->xsetLabel ("Right");
    SystemViewFixture::connect (*amplifier, 0, *speaker, 0)->XsetPropertyValue (XSystemLink::cableIDRow, "3");

    // The target is a finished component of the same type before cloning starts. XobjectClone
    // fills an existing object and doesn't create one.
    auto copy = createObjectAs<XSystemComponent> (SystemTypes::amplifier, fixture.container.get());
    amplifier->XobjectClone (*copy, true);

    ASSERT_EQ (copy->getInputPoints().size(), 2);
    // Different points with the same label show that the settings were copied and the points
    // themselves were not shared, so editing the copy leaves the original alone.
    EXPECT_NE (copy->XgetInputPoint (1), amplifier->XgetInputPoint (1));
    EXPECT_EQ (copy->XgetInputPoint (1)->getLabel(), "Right");
    EXPECT_EQ (copy->getIOElementNames(), amplifier->getIOElementNames());

    // A complete copy carries duplicates of the cables leaving it, joined to nothing yet.
    auto* duplicate = dynamic_cast<XSystemLink*> (copy->XgetOutputPoint (0)->getOutputLinks()[0]);
    ASSERT_NE (duplicate, nullptr);
    EXPECT_NE (duplicate, amplifier->XgetOutputPoint (0)->getOutputLinks()[0]);
    EXPECT_EQ (duplicate->getCableID(), "3");
    // The speaker's input still holds the original cable, so making the duplicate has not taken
    // over the far end.
    EXPECT_EQ (speaker->XgetInputPoint (0)->getInputLink(), amplifier->XgetOutputPoint (0)->getOutputLinks()[0]);
}

//==============================================================================
TEST (SystemComponent, UndoingADeletionBringsTheComponentBackWithItsCables)
{
    SystemViewFixture fixture;
    auto* source = fixture.add (SystemTypes::amplifier, "Source");
    auto* amplifier = fixture.add (SystemTypes::amplifier, "Amp");
    auto* speaker = fixture.add (SystemTypes::amplifier, "Speaker");
    auto* in = SystemViewFixture::connect (*source, 0, *amplifier, 0);
    auto* out = SystemViewFixture::connect (*amplifier, 0, *speaker, 0);
    out->XsetPropertyValue (XSystemLink::cableTypeRow, "Speaker cable");

    // The removal is enclosed in a start and an end call, so one undo action brings back the
    // component together with the cables on both its sides.
    fixture.container->XstartMultiObjectUndo();
    fixture.container->XremoveChild (amplifier);
    fixture.container->XendMultiObjectUndo();

    ASSERT_EQ (fixture.container->XgetChildCount(), 2);
    // Removing the middle component has to clear the neighbours as well. Otherwise the source and
    // the speaker would go on pointing at cables that have left the drawing.
    EXPECT_TRUE (source->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_EQ (speaker->XgetInputPoint (0)->getInputLink(), nullptr);

    fixture.container->XperformUndoAction();

    // The very same object is expected back, not a rebuilt equal one. Pointers taken before the
    // removal, such as in, out and amplifier, are compared directly and stay usable after the
    // undo.
    ASSERT_EQ (fixture.container->XgetChildByComponentID (amplifier->XgetComponentID()), amplifier);
    EXPECT_EQ (source->XgetOutputPoint (0)->getOutputLinks()[0], in);
    EXPECT_EQ (amplifier->XgetInputPoint (0)->getInputLink(), in);
    EXPECT_EQ (amplifier->XgetOutputPoint (0)->getOutputLinks()[0], out);
    EXPECT_EQ (speaker->XgetInputPoint (0)->getInputLink(), out);
    EXPECT_EQ (out->getCableType(), "Speaker cable");
    EXPECT_TRUE (speaker->XgetInputPoint (0)->isConnected());
}

TEST (SystemComponent, UndoingAnAdditionWithLaterCablesRemovesTheCablesFirst)
{
    SystemViewFixture fixture;
    auto* source = fixture.add (SystemTypes::amplifier, "Source");
    auto* sink = fixture.add (SystemTypes::amplifier, "Sink");

    // Source and sink are added before the group opens, so undoing it must leave these two in
    // place and take away only the component and the cables added inside.
    fixture.container->XstartMultiObjectUndo();
    auto* added = fixture.add (SystemTypes::amplifier, "Added");
    ASSERT_NE (SystemViewFixture::connect (*source, 0, *added, 0), nullptr);
    ASSERT_NE (SystemViewFixture::connect (*added, 0, *sink, 0), nullptr);
    fixture.container->XendMultiObjectUndo();

    // The three steps have to be reversed last to first. If the component went before its cables,
    // the ends at source and sink would still be attached to it.
    fixture.container->XperformUndoAction();

    EXPECT_EQ (fixture.container->XgetChildCount(), 2);
    EXPECT_TRUE (source->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    // The link list and the connected state are both tested, at each end, since a point could drop
    // its cable and still report itself as connected.
    EXPECT_FALSE (source->XgetOutputPoint (0)->isConnected());
    EXPECT_EQ (sink->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_FALSE (sink->XgetInputPoint (0)->isConnected());
}
