/*
 * Checks which DXF entities containers, cards, modules and drawings produce, with their colours,
 * labels and positions, and that a failing stream stops the export. DrawingFixture registers
 * doubles for the schematic classes, and its make method builds an object and loads its box from
 * XML attributes. The draw helper exports the object and parses the text back into entities. Their
 * order is part of the result, because the tests pick fill, outline and label by index.
 */
#include "XContainerTestObjects.h"
#include "XDXFEntities.h"
#include "XRefusingOutputStream.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    /** The stand-ins of the modules, cards and drawings of a DSP schematic. */
    struct DrawingFixture : ContainerFixture
    {
        // The registrations last as long as the fixture, so it has to be declared before the first
        // object a test makes.
        XScopedClassRegistration audioCards { "XDSPAudioPhysicalIOCardComponent", makePlainCreator<XCardDouble>() };
        XScopedClassRegistration modules { "XDSPCompilableComponent", makePlainCreator<XModuleDouble>() };
        XScopedClassRegistration drawings { "XDrawingRectangleComponent", makePlainCreator<XDrawingDouble>() };

        // The load is checked with EXPECT because Google Test's ASSERT macros can't be used in a
        // function that returns a value.
        template <typename ObjectType>
        std::unique_ptr<ObjectType> make (int typeID, const juce::String& attributes)
        {
            auto object = createObjectAs<ObjectType> (typeID);
            EXPECT_TRUE (object->XloadXML (*componentElement (attributes)));
            return object;
        }
    };

    // Each call starts a fresh stream and handle count, so drawings don't affect one another. With
    // the default origin, a box at y 200 has its top at 800.
    std::vector<XDXFEntity> draw (XBaseObject& object, juce::Point<int> origin = { 0, 1000 })
    {
        juce::MemoryOutputStream dxf;
        int handles = 1000;
        EXPECT_TRUE (object.XexportDXF (dxf, origin, { 0, 0 }, handles));
        return readDXFEntities (dxf.toString());
    }

    // Keeps one entry per entity, repeats included, so comparing the list checks number and order
    // together.
    juce::StringArray typesOf (const std::vector<XDXFEntity>& entities)
    {
        juce::StringArray types;

        for (const auto& entity : entities)
            types.add (entity.type);

        return types;
    }

    juce::StringArray textsOf (const std::vector<XDXFEntity>& entities)
    {
        juce::StringArray texts;

        for (const auto& entity : entities)
            if (entity.type == "MTEXT")
                texts.add (entity.getText());

        return texts;
    }

    constexpr const char* cardBox = " X=\"100\" Y=\"200\" WIDTH=\"90\" HEIGHT=\"45\" F_SIZE=\"12\"";
}

TEST (SystemDrawing, AContainerThatDrawsItsChildrenDrawsOnlyThem)
{
    DrawingFixture fixture;
    auto container = fixture.makeContainer();
    container->setChildrenInDXF (true);
    fixture.addChild (*container, "Amp");
    fixture.addChild (*container, "Mixer");

    // The inner container is itself set to draw its children, yet neither it nor its child may
    // appear. The outer one adds four entities for each plain child and nothing for a nested
    // container.
    auto inner = fixture.makeContainer (TestTypes::plainContainer, container.get());
    inner->setChildrenInDXF (true);
    fixture.addChild (*inner, "Hidden");
    container->XaddChild (std::move (inner));

    const auto entities = draw (*container);

    EXPECT_EQ (typesOf (entities), juce::StringArray ({ "HATCH", "LWPOLYLINE", "HATCH", "MTEXT",
                                                        "HATCH", "LWPOLYLINE", "HATCH", "MTEXT" }));
    EXPECT_EQ (textsOf (entities), juce::StringArray ({ "Amp", "Mixer" }));
}

TEST (SystemDrawing, AContainerThatDoesNotDrawItsChildrenIsAGreyNamedBox)
{
    DrawingFixture fixture;
    auto container = fixture.makeContainer();
    container->XsetName ("Sheet");
    fixture.addChild (*container, "Amp");

    const auto entities = draw (*container);

    EXPECT_EQ (typesOf (entities), juce::StringArray ({ "HATCH", "LWPOLYLINE", "HATCH", "MTEXT" }));
    // Group 420 holds a 24-bit true colour, and the first entity is the fill of the box.
    EXPECT_EQ (entities[0].getInt (420), 0xC0C0C0);
    EXPECT_EQ (textsOf (entities), juce::StringArray ({ "Sheet" }));
}

TEST (SystemDrawing, CardsAreFilledAndLabelledBySlotAndType)
{
    struct Case
    {
        int typeID;
        int slot;
        int cardType;
        const char* label;
        juce::uint32 fill;
    };

    // The first two rows differ only in type ID and get different fills, so the type counts beside
    // the slot. From slot 31 on, a fixed text replaces the letter S and the slot number, and slot
    // 31 gets another fill than slot 3 with the same card type.
    const Case cases[] =
    {
        { TestTypes::audioCard, 3, 4, "S3", 0xFF8273FF },
        { TestTypes::lighterAudioCard, 3, 4, "S3", 0xFF60A060 },
        { TestTypes::audioCard, 12, 5, "S12", 0xFFD06A3E },
        { TestTypes::lighterAudioCard, 7, 8, "S7", 0xFFE0A050 },
        { TestTypes::audioCard, 2, 1, "S2", 0x006060FF },
        { TestTypes::audioCard, 31, 4, "Dante", 0xFFC0C0FF },
        { TestTypes::audioCard, 32, 0, "Action Trigger", 0x00C0C0FF },
        { TestTypes::audioCard, 33, 0, "Netowrk Logic", 0xFFC0C0FF },
        { TestTypes::audioCard, 34, 0, "Netowrk Voltage", 0xFFC0C0FF },
    };

    DrawingFixture fixture;

    for (const auto& c : cases)
    {
        auto card = fixture.make<XCardDouble> (c.typeID, cardBox);
        // Slot and card type are not part of the loaded attributes, so they are set on the double
        // before drawing.
        card->slot = c.slot;
        card->cardType = c.cardType;

        const auto entities = draw (*card);

        ASSERT_EQ (typesOf (entities), juce::StringArray ({ "HATCH", "LWPOLYLINE", "MTEXT" })) << c.label;
        // Fills such as 0xFF8273FF don't fit into a signed int, so the parsed number is compared
        // as unsigned.
        EXPECT_EQ ((juce::uint32) entities[0].getInt (420), c.fill) << c.label;
        EXPECT_EQ (entities[2].getText(), c.label);
        EXPECT_EQ (entities[2].getInt (420), 0xFFFFFF) << c.label;
        // Group 40 of an MTEXT is the text height, which comes from F_SIZE, and group 41 the width
        // of its frame.
        EXPECT_EQ (entities[2].get (40), "12") << c.label;
        EXPECT_EQ (entities[2].getInt (41), 60) << c.label;
    }
}

TEST (SystemDrawing, AProcessingCardsLabelLeavesRoomForItsPins)
{
    // Apart from ID and texts, the two definitions differ only in being a signal source. The label
    // starts at the box's left edge, 100, for one card and 30 further in for the other.
    XScopedDefinitionLibraries libraries ("TavrinDSPComponentConf_xml",
                                          "<DEFINITION ID=\"65512\" NAME=\"Analog card\" DESC=\"Card\"></DEFINITION>"
                                          "<DEFINITION ID=\"65513\" NAME=\"Input card\" DESC=\"Card\" IS_SIGNAL_SOURCE=\"TRUE\"></DEFINITION>");
    DrawingFixture fixture;

    struct Case
    {
        int typeID;
        int labelLeft;
    };

    for (const auto& c : { Case { TestTypes::audioCard, 130 }, Case { TestTypes::lighterAudioCard, 100 } })
    {
        auto card = fixture.make<XCardDouble> (c.typeID, cardBox);
        card->slot = 3;
        card->cardType = 4;

        const auto label = draw (*card)[2];

        // Centred in a frame of width 60 at the label's left edge, 15 below the box top.
        EXPECT_EQ (label.getInt (10), c.labelLeft + 30) << c.typeID;
        EXPECT_EQ (label.getInt (20), 800 - 15 - 15) << c.typeID;
    }
}

TEST (SystemDrawing, ModulesShowWhetherTheyAreValidAndDrawingsAreNotDrawn)
{
    DrawingFixture fixture;
    auto module = fixture.make<XModuleDouble> (TestTypes::dspModule, cardBox);

    EXPECT_EQ (draw (*module)[0].getInt (420), 0x5A0A0A);
    module->invalid = true;
    EXPECT_EQ (draw (*module)[0].getInt (420), 0x555555);

    auto drawing = fixture.make<XDrawingDouble> (70011, cardBox);
    // The helper also expects the export to succeed, so drawing nothing is a valid result and not
    // an error.
    EXPECT_TRUE (draw (*drawing).empty());

    EXPECT_EQ (draw (*fixture.make<XTestNamed> (TestTypes::systemComponent, cardBox))[0].getInt (420), 0x808080);
}

TEST (SystemDrawing, TheBoxLiesAtTheOriginPlusItsPositionWithYUp)
{
    DrawingFixture fixture;
    auto module = fixture.make<XModuleDouble> (TestTypes::dspModule, " X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"60\" BORDER_COLOR=\"red\"");

    const auto outline = draw (*module, { 50, 1000 })[1];

    EXPECT_EQ (outline.getInt (420), 0xFF0000);
    const auto corners = outline.getVertices();
    ASSERT_EQ (corners.size(), 8u);
    // The left edge is 50 + 20 = 70 and the top 1000 - 30 = 970. The first corner lies 5 below
    // that because the corners are cut, which makes eight vertices. The bottom is 970 - 60 = 910
    // and the right edge 170, so vertex 5 is at 165.
    EXPECT_EQ (corners[0], juce::Point<int> (70, 965));
    EXPECT_EQ (corners[3], juce::Point<int> (170, 965));
    EXPECT_EQ (corners[5], juce::Point<int> (165, 910));
}

TEST (SystemDrawing, AFailedWriteEndsTheDrawing)
{
    DrawingFixture fixture;
    auto container = fixture.makeContainer();
    container->setChildrenInDXF (true);
    fixture.addChild (*container, "Amp");
    fixture.addChild (*container, "Mixer");

    XRefusingOutputStream dxf (3);
    int handles = 1000;
    EXPECT_FALSE (container->XexportDXF (dxf, { 0, 1000 }, { 0, 0 }, handles));
    // Three writes pass and the fourth is refused. Exactly four attempts show that nothing more is
    // written after the first failure, neither for this child nor for the next.
    EXPECT_EQ (dxf.getAttempts(), 4);
}
