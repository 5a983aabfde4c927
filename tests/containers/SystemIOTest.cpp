/*
 * Tests the connection points of system components: their type codes and element names, how they
 * save and load cables, the symbols they draw, and the special rules of the Dante detail point.
 * makePoint creates a point from its type ID and sets its direction, on which the element name,
 * the side a cable attaches to and the drawn symbol depend. Connection attaches a cable for as
 * long as a case needs one, and drawPoint turns the exported DXF text back into entities. Most
 * tests run a table of cases through the same steps, so a new kind of point usually needs only
 * another row.
 */
#include "XContainerTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;

    // Gives back null when no point can be made for the type ID, so the direction is set only on a
    // real object and the caller can assert on the result.
    std::unique_ptr<XIO> makePoint (int typeID, int direction = IN)
    {
        auto point = createObjectAs<XIO> (typeID);

        if (point != nullptr)
            point->setDirection (direction);

        return point;
    }

    /** A point and a cable attached where the point's direction takes one, so
        that the point counts as connected; the cable is detached again first. */
    struct Connection
    {
        Connection (XIO& p, bool connect) : point (p)
        {
            if (! connect)
                return;

            // The cable stays owned by this object, and the point is handed only its address. That
            // is why the destructor has to detach it.
            link = createObjectAs<XLink> (XSystemLink::typeID);

            // Only a pure output takes the cable on its output side. A point working both ways is
            // treated like an input here, and the destructor has to make the same choice.
            if (point.getDirection() == OUT)
                point.XaddOutputLink (link.get());
            else
                point.XaddInputLink (link.get());
        }

        // Runs before the link member is destroyed, so the point drops its pointer while the cable
        // still exists. When no cable was asked for, there is nothing to undo.
        ~Connection()
        {
            if (link == nullptr)
                return;

            if (point.getDirection() == OUT)
                point.XremoveOutputLink (link.get());
            else
                point.XremoveInputLink (link.get());
        }

        // Held by reference, so the point must be declared before the Connection and outlive it.
        XIO& point;
        std::unique_ptr<XLink> link;
    };

    // The colour passed in is one that none of the expected symbol fills has, so a symbol painted
    // with it would be noticed at once. The default origin puts the pin at x 50 and y 500, the
    // numbers the tests below calculate with.
    std::vector<XDXFEntity> drawPoint (XIO& point, juce::Point<int> origin = { 50, 500 })
    {
        juce::MemoryOutputStream dxf;
        int handles = 1000;
        EXPECT_TRUE (point.XexportDXFWithColour (dxf, origin, { 30, 0 }, handles, 0xFF123456));
        return readDXFEntities (dxf.toString());
    }
}

//==============================================================================
TEST (SystemIO, EachKindHasItsCodeItsElementsAndMakesLinksOfItsOwnKind)
{
    struct Case
    {
        int typeID;
        int kind;
        const char* prefix;
        int guiTypeID;
    };

    // Point type IDs are 280000 plus the kind and link type IDs 290000 plus the kind, with no kind
    // 6 in the list. The GUI type IDs follow no such rule, so they are written out: kind 2 has
    // 501105 while kind 4 has 501102.
    const Case cases[] =
    {
        { 280002, 2, "NA", 501105 },  { 280003, 3, "NL", 501106 },   { 280004, 4, "SA", 501102 },
        { 280005, 5, "SL", 501103 },  { 280007, 7, "NC", 501107 },   { 280008, 8, "SC", 501104 },
        { 280009, 9, "SE", 501111 },  { 280010, 10, "S232", 501108 }, { 280011, 11, "S485", 501109 },
        { 280012, 12, "SPOT", 501110 }, { 280013, 13, "DD", 501112 },
    };

    for (const auto& c : cases)
    {
        const juce::String name (c.prefix);
        auto point = makePoint (c.typeID);
        auto* kind = dynamic_cast<SystemIOKind*> (point.get());
        ASSERT_NE (kind, nullptr) << name;

        EXPECT_EQ (point->getPointType(), c.kind) << name;
        EXPECT_EQ (point->XgetGUITypeID(), c.guiTypeID) << name;
        EXPECT_EQ (point->XgetLinkObjectID(), 290000 + c.kind) << name;
        EXPECT_EQ (juce::String (kind->getElementName()), name + "_IN");
        // The direction changes on the same object, so the element name has to be worked out from
        // the current direction at each call and can't be fixed when the point is made.
        point->setDirection (OUT);
        EXPECT_EQ (juce::String (kind->getElementName()), name + "_OUT");
        point->setDirection (INOUT);
        EXPECT_EQ (juce::String (kind->getElementName()), name + "_INOUT");
        EXPECT_EQ (point->hasDanteIndex(), c.kind == 2) << name;

        // The point's own answer is used to create the link, which ties the two class families
        // together: a point of a kind must lead to a link whose element has the same prefix.
        auto link = createObjectAs<SystemLinkKind> (point->XgetLinkObjectID());
        ASSERT_NE (link, nullptr) << name;
        EXPECT_EQ (juce::String (link->getElementName()), name + "_LNK");
    }

    // A point without a kind of its own falls back to the plain system link.
    auto plain = makePoint (XSystemIO::typeID);
    EXPECT_EQ (plain->XgetLinkObjectID(), XSystemLink::typeID);
    EXPECT_EQ (plain->XgetGUITypeID(), 501101);
}

TEST (SystemIO, APointIsSavedAsTheElementOfItsKindAndDirection)
{
    struct Case
    {
        int typeID;
        int direction;
        const char* skeleton;
        const char* ending;
    };

    // The network audio, logic and control kinds write a line break between their tags even when
    // empty, while audio, Ethernet and Dante detail points close at once. The break is part of the
    // file format these rows pin down.
    const Case cases[] =
    {
        { XSystemAudioIO::typeID, IN, "\n<SA_IN></SA_IN>", "></SA_IN>" },
        { XSystemAudioIO::typeID, OUT, "\n<SA_OUT></SA_OUT>", "></SA_OUT>" },
        { XSystemEthernetIO::typeID, INOUT, "\n<SE_INOUT></SE_INOUT>", "></SE_INOUT>" },
        { XSystemNetworkAudioIO::typeID, OUT, "\n<NA_OUT>\n</NA_OUT>", ">\n</NA_OUT>" },
        { XSystemNetworkLogicIO::typeID, IN, "\n<NL_IN>\n</NL_IN>", ">\n</NL_IN>" },
        { XSystemNetworkControlIO::typeID, INOUT, "\n<NC_INOUT>\n</NC_INOUT>", ">\n</NC_INOUT>" },
        { XSystemDanteConnectionDetailIO::typeID, OUT, "\n<DD_OUT></DD_OUT>", "></DD_OUT>" },
    };

    for (const auto& c : cases)
    {
        auto point = makePoint (c.typeID, c.direction);
        const auto saved = savedElement (*point);

        EXPECT_EQ (tagSkeleton (saved), c.skeleton) << saved;
        EXPECT_TRUE (saved.endsWith (c.ending)) << saved;
        EXPECT_TRUE (saved.contains (" DEF_ID=\"" + juce::String (c.typeID) + "\"")) << saved;
    }
}

TEST (SystemIO, AnOutputReadsTheCablesOfItsKindAndAnInputNone)
{
    auto output = makePoint (XSystemAudioIO::typeID, OUT);
    // Five cable elements are offered. The first and the last are taken, the logic cable is passed
    // over as another kind, and the two without a known class are skipped. None of this makes the
    // load fail.
    auto element = juce::parseXML ("<SA_OUT IO=\"1\">"
                                   "<SA_LNK DEF_ID=\"290004\" SRCID=\"1\" DSTID=\"2\" CABLE=\"7\"/>"
                                   "<SL_LNK DEF_ID=\"290005\" DSTID=\"3\"/>"
                                   "<SA_LNK/><SA_LNK DEF_ID=\"9999999\"/>"
                                   "<SA_LNK DEF_ID=\"290004\" DSTID=\"4\"/></SA_OUT>");

    ASSERT_TRUE (output->XloadXML (*element));
    ASSERT_EQ (output->getOutputLinks().size(), 2) << "its own kind only; no class, no cable";
    auto* first = dynamic_cast<XSystemAudioLink*> (output->getOutputLinks()[0]);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getCableID(), "7");
    EXPECT_EQ (first->XgetParentObject(), output.get());
    // Destination 4 belongs to the last element, so the cables keep their file order and the
    // skipped ones leave no gaps.
    EXPECT_EQ (output->getOutputLinks()[1]->getDestinationID(), 4);

    auto input = makePoint (XSystemAudioIO::typeID, IN);
    auto inputElement = juce::parseXML ("<SA_IN><SA_LNK DEF_ID=\"290004\" DSTID=\"2\"/></SA_IN>");
    ASSERT_TRUE (input->XloadXML (*inputElement));
    // The cable element is ignored without an error. Had the input built it too, a cable would
    // exist once for each of its ends.
    EXPECT_EQ (input->getInputLink(), nullptr);
    EXPECT_FALSE (input->isConnected()) << "cables are stored at their source";
}

// A cable of a kind is of that kind's link class: a file naming another class
// there is refused rather than built.
TEST (SystemIO, ALinkElementMustNameTheLinkClassOfThePointsKind)
{
    struct Case
    {
        const char* name;
        const char* element;
        const char* message;
    };

    // Unlike an unknown ID, which is skipped, a known class of the wrong type fails the whole
    // load. The number in the message follows NU and not IO: the second row has NU 2 and reports
    // point #2, while the rows without NU report #0.
    const Case cases[] =
    {
        { "a logic cable", "<SA_OUT IO=\"1\"><SA_LNK DEF_ID=\"290005\"/></SA_OUT>",
          "XSystemAudioIO::XloadXML: Wrong link object type 290005 for point #0" },
        { "the plain system link", "<SA_OUT IO=\"1\" NU=\"2\"><SA_LNK DEF_ID=\"90002\"/></SA_OUT>",
          "XSystemAudioIO::XloadXML: Wrong link object type 90002 for point #2" },
        { "a device", "<NA_INOUT IO=\"2\"><NA_LNK DEF_ID=\"70000\"/></NA_INOUT>",
          "XSystemNetworkAudioIO::XloadXML: Wrong link object type 70000 for point #0" },
    };

    for (const auto& c : cases)
    {
        auto element = juce::parseXML (c.element);
        const auto typeID = element->getTagName().startsWith ("NA") ? XSystemNetworkAudioIO::typeID : XSystemAudioIO::typeID;
        // The point starts as an input, which would pass over cable elements, so the refusal also
        // depends on IO being read as the direction before the cables are looked at.
        auto point = makePoint (typeID);

        XLogCapture log;
        EXPECT_FALSE (point->XloadXML (*element)) << c.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name << ": "
                                                                     << log.getMessages().joinIntoString ("\n");
        // Both lists are checked because an output and a point working both ways keep the cables
        // they start in different places.
        EXPECT_TRUE (point->getOutputLinks().isEmpty() && point->getInOutSourceLinks().isEmpty()) << c.name;
    }
}

TEST (SystemIO, TheDanteIndexIsSavedOnlyWhenNotZero)
{
    auto point = makePoint (XSystemNetworkAudioIO::typeID);
    EXPECT_EQ (point->XgetDanteIndex(), 0);
    EXPECT_FALSE (savedAttributes (*point).contains ("DANTE_IDX"));

    point->XsetDanteIndex (3);
    const auto saved = savedAttributes (*point);
    // The attribute has to come last, after those a point of any kind writes.
    EXPECT_TRUE (saved.endsWith (" DANTE_IDX=\"3\"")) << saved;

    auto loaded = makePoint (XSystemNetworkAudioIO::typeID);
    ASSERT_TRUE (loaded->XloadXMLAttribute (*juce::parseXML ("<NA_IN" + saved + "/>")));
    EXPECT_EQ (loaded->XgetDanteIndex(), 3);
    // The same object is loaded again while it still holds 3. Because zero is never written, a
    // missing attribute has to reset the index and not leave the old value standing.
    ASSERT_TRUE (loaded->XloadXMLAttribute (*juce::parseXML ("<NA_IN/>")));
    EXPECT_EQ (loaded->XgetDanteIndex(), 0);
}

//==============================================================================
TEST (SystemIO, EachKindDrawsItsSymbolAfterItsLabel)
{
    struct Case
    {
        const char* name;
        int typeID;
        int direction;
        bool connected;
        juce::StringArray types;            // after the label
        juce::Array<int> colours;           // of the hatches
        juce::Array<int> lefts;             // of the hatches
        juce::Array<int> widths;
    };

    const auto rgb = [] (juce::uint32 colour) { return (int) colour; };

    // Connected points use the darker colour of each pair. The control symbol has two parts that
    // add up to 13 units: an input draws 9 and then 4, starting at 50 and 59, and an output
    // mirrors this with 4 and then 9, at 50 and 54. Logic and control points working both ways
    // draw only their label.
    const Case cases[] =
    {
        { "audio, connected", XSystemAudioIO::typeID, IN, true, { "HATCH" }, { rgb (0x2020A0) }, { 50 }, { 13 } },
        { "audio, free", XSystemAudioIO::typeID, OUT, false, { "HATCH" }, { rgb (0x8F8FD1) }, { 50 }, { 13 } },
        { "Dante, connected", XSystemNetworkAudioIO::typeID, OUT, true, { "HATCH" }, { rgb (0x202020) }, { 50 }, { 13 } },
        { "Dante, free", XSystemNetworkAudioIO::typeID, IN, false, { "HATCH" }, { rgb (0x787878) }, { 50 }, { 13 } },
        { "logic input", XSystemLogicIO::typeID, IN, true, { "HATCH" }, { rgb (0x2020A0) }, { 50 }, { 13 } },
        { "logic output", XSystemLogicIO::typeID, OUT, false, { "HATCH" }, { rgb (0x8F8FD1) }, { 50 }, { 13 } },
        { "logic both ways", XSystemLogicIO::typeID, INOUT, false, {}, {}, {}, {} },
        { "control input", XSystemControlIO::typeID, IN, false, { "HATCH", "HATCH" },
          { rgb (0x8F8FD1), rgb (0x8F8FD1) }, { 50, 59 }, { 9, 4 } },
        { "control output", XSystemControlIO::typeID, OUT, true, { "HATCH", "HATCH" },
          { rgb (0x2020A0), rgb (0x2020A0) }, { 50, 54 }, { 4, 9 } },
        { "control both ways", XSystemControlIO::typeID, INOUT, false, {}, {}, {}, {} },
        { "Ethernet", XSystemEthernetIO::typeID, INOUT, false, { "IMAGE" }, {}, {}, {} },
        { "RS-232", XSystemRS232IO::typeID, OUT, false, { "IMAGE" }, {}, {}, {} },
        { "RS-485", XSystemRS485IO::typeID, IN, false, { "IMAGE" }, {}, {}, {} },
        { "potentiometer", XSystemPotIO::typeID, IN, false, { "IMAGE" }, {}, {}, {} },
        { "network logic", XSystemNetworkLogicIO::typeID, IN, true, {}, {}, {}, {} },
        { "network control", XSystemNetworkControlIO::typeID, OUT, true, {}, {}, {}, {} },
        { "Dante detail", XSystemDanteConnectionDetailIO::typeID, IN, true, {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Cleared for each case, so that the first image definition found below belongs to the
        // point just drawn.
        XImageListCleaner cleaner;
        auto point = makePoint (c.typeID, c.direction);
        point->XsetBaseLabel ("Pin");
        // Declared after the point, and so destroyed before it, which lets the cable be detached
        // while the point is still there.
        Connection connection (*point, c.connected);
        ASSERT_EQ (point->isConnected(), c.connected) << c.name;

        const auto entities = drawPoint (*point);
        ASSERT_FALSE (entities.empty()) << c.name;
        EXPECT_EQ (entities[0].type, "MTEXT") << c.name;
        EXPECT_EQ (entities[0].getText(), "Pin") << c.name;

        juce::StringArray types;
        juce::Array<int> colours, lefts, widths;

        // Starts at 1 because the label, checked above, is the first entity. Everything after it
        // belongs to the symbol.
        for (size_t i = 1; i < entities.size(); ++i)
        {
            types.add (entities[i].type);

            if (entities[i].type == "HATCH")
            {
                const auto box = hatchBounds (entities[i]);
                colours.add (entities[i].getInt (420));
                lefts.add (box.getX());
                widths.add (box.getWidth());
                // The y of these bounds is the upper edge: the symbol hangs from 500 down to 494.
                EXPECT_EQ (box.getY(), 500) << c.name << ": at the pin's height";
                EXPECT_EQ (box.getHeight(), 6) << c.name;
            }

            if (entities[i].type == "IMAGE")
            {
                // Group 340 of an IMAGE refers to its picture definition by handle. A different
                // number would leave the image pointing at nothing or at another picture.
                EXPECT_EQ (entities[i].getInt (340), XUtility::XgetDXFExportState().imageDefinitions[0]->handle) << c.name;
            }
        }

        // Comparing whole lists also catches symbols with a part too many, which checking parts
        // one by one would miss.
        EXPECT_EQ (types, c.types) << c.name;
        EXPECT_EQ (colours, c.colours) << c.name;
        EXPECT_EQ (lefts, c.lefts) << c.name;
        EXPECT_EQ (widths, c.widths) << c.name;
    }
}

TEST (SystemIO, TrianglesPointIntoInputsAndOutOfOutputs)
{
    // Between 500 and 494 the middle line is 497, and only the apex lies on it. Groups 10 and 20
    // repeat for each vertex, so the same index in both gives one point. Without such a vertex the
    // result is -1, which matches neither expected value.
    const auto apexOf = [] (int direction)
    {
        auto point = makePoint (XSystemLogicIO::typeID, direction);
        const auto entities = drawPoint (*point);
        const auto& hatch = entities.back();

        // The apex is the vertex on the middle line of the 6 units high symbol.
        for (int i = 0; i < hatch.getAll (20).size(); ++i)
            if (hatch.getAll (20)[i].getDoubleValue() == 497.0)
                return hatch.getAll (10)[i].getIntValue();

        return -1;
    };

    // The symbol spans x 50 to 63, so an apex at 63 is on its right edge and one at 50 on its
    // left.
    EXPECT_EQ (apexOf (IN), 63) << "an input's triangle points right";
    EXPECT_EQ (apexOf (OUT), 50) << "an output's points left";
}

TEST (SystemIO, ImageKindsShareOnePictureDefinitionPerName)
{
    // Cleared once for the whole test, since here the definitions are meant to pile up over
    // several points.
    XImageListCleaner cleaner;
    juce::OwnedArray<XIO> points;

    for (int i = 0; i < 3; ++i)
        points.add (makePoint (XSystemRS232IO::typeID, OUT).release());

    // The array takes over the released pointer and deletes the point at the end of the test.
    points.add (makePoint (XSystemRS485IO::typeID, IN).release());
    points.add (makePoint (XSystemPotIO::typeID, IN).release());
    points.add (makePoint (XSystemEthernetIO::typeID, INOUT).release());

    for (auto* point : points)
        drawPoint (*point);

    juce::StringArray names;

    for (auto* definition : XUtility::XgetDXFExportState().imageDefinitions)
        names.add (definition->fileName);

    // Six points give four names: the three RS-232 points share one definition, and the names
    // appear in the order of their first use.
    EXPECT_EQ (names, juce::StringArray ({ "RS232_png", "RS485_png", "Pot_png", "NetworkInterface_png" }));
}

//==============================================================================
TEST (SystemIO, ADanteDetailPointIsNonEditableAndNeverCloned)
{
    auto point = makePoint (XSystemDanteConnectionDetailIO::typeID);
    auto* detail = dynamic_cast<XSystemDanteConnectionDetailIO*> (point.get());
    ASSERT_NE (detail, nullptr);
    EXPECT_FALSE (detail->XisEditable());
    EXPECT_EQ (detail->getChannelIndex(), 0);
    EXPECT_FALSE (detail->isHighlighted());
    EXPECT_EQ (detail->getCrosspointPosition(), -1);

    // Loading reads the flag like any component: only "TRUE" keeps it.
    ASSERT_TRUE (detail->XloadXML (*juce::parseXML ("<DD_IN/>")));
    // The point is non-editable from its construction, but loading overrides that. An element
    // without the flag makes it editable, so a saved point stays locked only if the flag was
    // written.
    EXPECT_TRUE (detail->XisEditable());
    ASSERT_TRUE (detail->XloadXML (*juce::parseXML ("<DD_IN NON_EDITABLE=\"TRUE\"/>")));
    EXPECT_FALSE (detail->XisEditable());

    // The label gives the clone something to copy, so the empty label of the target shows that the
    // call stopped after logging.
    detail->XsetBaseLabel ("Rx");
    auto target = makePoint (XSystemDanteConnectionDetailIO::typeID);

    XLogCapture log;
    detail->XobjectClone (*target, true);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XSystemDanteConnectionDetailIO::XobjectClone: Does NOT support "
                                                     "object clone for Dante Connection Detail IO!"));
    EXPECT_EQ (target->getBaseLabel(), "") << "nothing copied";
}

TEST (SystemIO, ADanteDetailPointAnnouncesItsHighlightAndItsRouteTexts)
{
    auto point = makePoint (XSystemDanteConnectionDetailIO::typeID);
    auto* detail = dynamic_cast<XSystemDanteConnectionDetailIO*> (point.get());
    XChangeCounter changes;
    detail->addChangeListener (&changes);

    detail->setHighlighted (true);
    detail->setHighlighted (true);
    // Change messages are delivered through the message queue and not inside the setter, so the
    // count can be read only after the pending ones are dispatched.
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1) << "a new value only";

    detail->setHighlighted (false);
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);
    // The counter is destroyed before the point, so it has to be taken off the list first.
    detail->removeChangeListener (&changes);

    // Both listeners write into one journal under their own name, which makes the order between
    // them visible as well as the order of the calls.
    struct TextListener : XRecordingIOListener
    {
        TextListener (juce::StringArray& j, const char* n) : journal (j), name (n) {}
        void connectionTextCleared() override                      { journal.add (juce::String (name) + " cleared"); }
        void connectionTextAdded (const juce::String& text) override { journal.add (juce::String (name) + " " + text); }

        juce::StringArray& journal;
        const char* name;
    };

    juce::StringArray journal;
    TextListener first (journal, "first"), second (journal, "second");
    detail->XaddListener (&first);
    detail->XaddListener (&second);

    detail->XclearConnectionText();
    detail->XaddConnectionText ("Ch1@Stage");

    // The listener added last is called first, and the clearing reaches both before the new text
    // is announced. A listener can therefore empty its display on the first call and fill it on
    // the second.
    EXPECT_EQ (journal, juce::StringArray ({ "second cleared", "first cleared", "second Ch1@Stage", "first Ch1@Stage" }));
    // Both listeners go out of scope before the point does, so they have to leave its list here.
    detail->XremoveListener (&first);
    detail->XremoveListener (&second);
}
