/*
 * Checks the IO point kinds and their links in three areas: identity and start state, saving and
 * loading as XML, and drawing as DXF. makeKind() and loadKind() produce the points from type
 * identifiers, and fillsOf() reduces parsed DXF entities to the few numbers that describe a pin.
 * Failure paths are driven by output streams that refuse a chosen write and by captured log
 * messages. The load tests share one question: which link elements are accepted, which are skipped
 * quietly and which make the load fail.
 */
#include "schematic/XCompilableIO.h"
#include "schematic/XCompilableLink.h"
#include "schematic/XIOKinds.h"
#include "schematic/XLinkKinds.h"

#include "XComponentTestObjects.h"
#include "XDXFEntities.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    // The values double as indexes into the name tables below and appear in the XML as the IO
    // attribute, with 1 for an output and 2 for an in/out point.
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;

    std::unique_ptr<CompilableIOKind> makeKind (int typeID, int direction = IN)
    {
        // A type that cannot be created, or that is not a CompilableIOKind, comes back as null for
        // the caller to check.
        auto point = createObjectAs<CompilableIOKind> (typeID);

        if (point != nullptr)
            point->setDirection (direction);

        return point;
    }

    std::unique_ptr<CompilableIOKind> loadKind (int typeID, const juce::String& text, bool shouldLoad = true)
    {
        // The point starts as an input, so a text without an IO attribute is loaded under that
        // direction. The text must be well-formed and the type creatable, because both results are
        // used without a null check. The point is returned after a failed load too, so that a test
        // can look at what was read up to then.
        auto point = makeKind (typeID);
        EXPECT_EQ (point->XloadXML (*juce::parseXML (text)), shouldLoad) << text;
        return point;
    }

    /** The hatches of a drawing: edge count, the x range of their edges, and
        whether a triangle points left (its first vertex on the middle line). */
    struct Fill
    {
        int edges;
        float left;
        float right;
        bool pointsLeft;
        juce::uint32 colour;
    };

    std::vector<Fill> fillsOf (const std::vector<XDXFEntity>& entities)
    {
        std::vector<Fill> fills;

        for (const auto& entity : entities)
        {
            if (entity.type != "HATCH")
                continue;

            // The first and last 10 and 20 groups are the hatch's elevation and seed points.
            auto xs = entity.getAll (10);
            // Only the x list is trimmed, so that the elevation and seed points cannot widen the
            // range. Group 11 then adds the other ends of the edges. The y list keeps its first
            // entry, which is why the first vertex is found at index 1 below.
            xs.remove (0);
            xs.remove (xs.size() - 1);
            xs.addArray (entity.getAll (11));
            const auto ys = entity.getAll (20);

            // The limits start far outside any drawing used here, so the first x value replaces
            // both of them.
            float left = 1.0e9f, right = -1.0e9f;

            for (const auto& x : xs)
            {
                left = juce::jmin (left, x.getFloatValue());
                right = juce::jmax (right, x.getFloatValue());
            }

            // Group 93 holds the number of edges and group 420 the colour. The comparison with 200
            // fits only points drawn at y = 200, as in the pin table below: a triangle whose first
            // vertex lies at another height counts as pointing left. Shapes with 8 edges are never
            // marked so.
            fills.push_back ({ entity.getInt (93), left, right, entity.getInt (93) == 3 && ys[1].getFloatValue() != 200.0f,
                               (juce::uint32) entity.getInt (420) });
        }

        return fills;
    }
}

//==============================================================================
TEST (IOKinds, EachKindHasItsPointTypeNamesAndLinkKind)
{
    struct Case
    {
        int typeID;
        int pointType;
        const char* names[3];
        int linkTypeID;
        int guiTypeID;
    };

    // The point type is the type identifier minus 280000, as in 280017 giving 17. The link
    // identifiers do not follow that rule throughout: point type 17 goes with 290014, so an offset
    // must not be computed from one to reach the other.
    const Case cases[] =
    {
        { 280000, 0, { "LA_IN", "LA_OUT", "LA_INOUT" }, 290000, 500102 },
        { 280001, 1, { "LL_IN", "LL_OUT", "LL_INOUT" }, 290001, 500103 },
        { 280006, 6, { "LC_IN", "LC_OUT", "LC_INOUT" }, 290006, 500104 },
        { 280017, 17, { "CL_IN", "CL_OUT", "CL_INOUT" }, 290014, 500151 },
        { 280018, 18, { "CN_IN", "CN_OUT", "CN_INOUT" }, 290015, 500152 },
        { 280019, 19, { "CB_IN", "CB_OUT", "CB_INOUT" }, 290016, 500153 },
    };

    for (const auto& c : cases)
    {
        auto point = makeKind (c.typeID);
        ASSERT_NE (point, nullptr) << c.typeID;

        EXPECT_EQ (point->getPointType(), c.pointType) << c.typeID;
        EXPECT_EQ (point->XgetLinkObjectID(), c.linkTypeID) << c.typeID;
        EXPECT_EQ (point->XgetGUITypeID(), c.guiTypeID) << c.typeID;

        // The value 5 is none of the three directions. jmin turns it into index 2, so such a point
        // is expected to use its in/out name.
        for (int direction : { IN, OUT, INOUT, 5 })
        {
            point->setDirection (direction);
            EXPECT_EQ (juce::String (point->getElementName()), c.names[juce::jmin (direction, 2)]) << c.typeID << " " << direction;
        }

        auto link = createObjectAs<CompilableLinkKind> (c.linkTypeID);
        ASSERT_NE (link, nullptr) << c.linkTypeID;
        // The expected link element is built from the prefix of the point's name, for example
        // "LA_IN" becomes "LA" and then "LA_LNK".
        EXPECT_EQ (juce::String (link->getElementName()), juce::String (c.names[0]).upToFirstOccurrenceOf ("_", false, false) + "_LNK");
    }
}

TEST (IOKinds, TheCompilableBasesStartReleasedWithoutBuffer)
{
    for (int typeID : { 80001, 80003 })
    {
        auto point = createObjectAs<XCompilableIO> (typeID);
        ASSERT_NE (point, nullptr) << typeID;
        EXPECT_EQ (point->getHopCount(), -1);
        // Points and links mark a missing buffer differently: 0xFFFF here, but -1 for the links
        // below. Code that compares the two must not mix them up.
        EXPECT_EQ (point->getIOBuffer(), 0xFFFF);
        EXPECT_TRUE (point->XisReleased());
        EXPECT_FALSE (point->isVisited());
        EXPECT_EQ (point->XgetLinkObjectID(), XIO::plainLinkTypeID);
    }

    for (int typeID : { 90001, 90003, 290000 })
    {
        auto link = createObjectAs<XCompilableLink> (typeID);
        ASSERT_NE (link, nullptr) << typeID;
        EXPECT_TRUE (link->XisReleased());
        EXPECT_EQ (link->getIOBuffer(), -1);
        EXPECT_FALSE (link->isTagged());
    }
}

//==============================================================================
TEST (IOKinds, AnAudioOutputIsSavedWithTheElementsOfItsLinks)
{
    auto point = makeKind (XLocalAudioIO::typeID, OUT);
    auto link = createObjectAs<XLink> (XLocalAudioLink::typeID, point.get());
    link->setSourceID (1);
    link->setDestinationID (2);
    link->XsetDestinationIndex (1);
    // The link is released to the point, so the test no longer owns it from here on. The input
    // link in the pin colour test is only lent and stays with its unique_ptr.
    ASSERT_TRUE (point->XaddOutputLink (link.release()));

    EXPECT_EQ (savedElement (*point),
               "\n<LA_OUT DEF_ID=\"280000\" IO=\"1\">"
               "\n<LA_LNK DEF_ID=\"290000\" SRCID=\"1\" DSTID=\"2\" DSTIDX=\"1\">\n</LA_LNK>"
               "</LA_OUT>");
}

TEST (IOKinds, OnlyPointTypesOtherThanZeroAreSaved)
{
    auto numeric = makeKind (XCtlNumericIO::typeID);
    // An input of type 18 gets a PT attribute but no IO attribute. The audio point below shows the
    // reverse: its point type is 0 and leaves no PT, while direction 2 and number 2 are both
    // written.
    EXPECT_EQ (savedElement (*numeric), "\n<CN_IN DEF_ID=\"280018\" PT=\"18\"></CN_IN>");

    auto audio = makeKind (XLocalAudioIO::typeID, INOUT);
    audio->setNumber (2);
    EXPECT_EQ (savedElement (*audio), "\n<LA_INOUT DEF_ID=\"280000\" IO=\"2\" NU=\"2\"></LA_INOUT>");
}

TEST (IOKinds, ASaveStopsAtTheFirstRefusedWrite)
{
    auto point = makeKind (XLocalLogicIO::typeID, OUT);
    ASSERT_TRUE (point->XaddOutputLink (createObjectAs<XLink> (XLocalLogicLink::typeID, point.get()).release()));

    // A stream made with -1 accepts everything and is used only to count the writes of a complete
    // save.
    XRefusingOutputStream all (-1);
    ASSERT_TRUE (point->XsaveXML (all, true, false, false));
    const int writes = all.getAttempts();

    // The save is repeated once for every possible point of failure. With 0 writes accepted the
    // first attempt is refused and must be the only one; with 3 accepted there must be exactly 4
    // attempts.
    for (int accepted = 0; accepted < writes; ++accepted)
    {
        XRefusingOutputStream refusing (accepted);
        EXPECT_FALSE (point->XsaveXML (refusing, true, false, false)) << accepted;
        EXPECT_EQ (refusing.getAttempts(), accepted + 1) << accepted << ": nothing tried after the refusal";
    }
}

//==============================================================================
TEST (IOKinds, LinksAreMadeOfTheClassTheirDefinitionIdentifierNames)
{
    auto point = loadKind (XCtlByteStreamIO::typeID,
                           "<CB_OUT IO=\"1\"><CB_LNK DEF_ID=\"290016\" SRCID=\"3\" DSTID=\"4\"/>"
                           "<CB_LNK DEF_ID=\"290015\" SRCID=\"3\" DSTID=\"5\"/></CB_OUT>");

    EXPECT_EQ (point->getPointType(), 19);
    ASSERT_EQ (point->getOutputLinks().size(), 2);
    EXPECT_NE (dynamic_cast<XCtlByteStreamLink*> (point->getOutputLinks()[0]), nullptr);
    EXPECT_EQ (point->getOutputLinks()[0]->XgetObjectTypeID(), 290016);
    EXPECT_EQ (point->getOutputLinks()[0]->getDestinationID(), 4);
    EXPECT_EQ (point->getOutputLinks()[1]->XgetObjectTypeID(), 290015) << "the DEF_ID decides, not the element";
    EXPECT_EQ (point->getOutputLinks()[0]->XgetParentObject(), point.get());

    // An in/out point keeps its loaded links in a list of its own, so the output list is not the
    // place to look for them.
    auto inOut = loadKind (XLocalControlIO::typeID, "<LC_INOUT IO=\"2\"><LC_LNK DEF_ID=\"290006\"/></LC_INOUT>");
    EXPECT_EQ (inOut->getInOutSourceLinks().size(), 1);
}

TEST (IOKinds, LinkElementsWithoutADefinitionOrUnderAnInputAreSkipped)
{
    struct Case
    {
        const char* name;
        const char* text;
        int outputLinks;
    };

    // These elements are passed over and the load still succeeds. In the first case the link
    // without DEF_ID is dropped and the one after it is still read, which leaves one link.
    const Case cases[] =
    {
        { "no DEF_ID", "<LA_OUT IO=\"1\"><LA_LNK SRCID=\"1\"/><LA_LNK DEF_ID=\"290000\"/></LA_OUT>", 1 },
        { "DEF_ID of none", "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"9999999\"/></LA_OUT>", 0 },
        { "another kind's element", "<LA_OUT IO=\"1\"><LL_LNK DEF_ID=\"290001\"/></LA_OUT>", 0 },
        { "under an input", "<LA_IN><LA_LNK DEF_ID=\"290000\"/></LA_IN>", 0 },
    };

    for (const auto& c : cases)
    {
        // The capture has to exist before the load so that it sees the messages. It must stay
        // empty, as skipping is not an error.
        XLogCapture log (XUtility::XlogError);
        auto point = loadKind (XLocalAudioIO::typeID, c.text);
        EXPECT_EQ (point->getOutputLinks().size(), c.outputLinks) << c.name;
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString ("|");
    }
}

TEST (IOKinds, AnOldLinkElementBecomesALinkOfThePointsKind)
{
    // The identifier 90000 belongs to a plain link, yet the load succeeds and gives a link of type
    // 290001. The same number inside an LA_LNK element fails in the next test, so the element name
    // LNK is what allows the conversion.
    auto point = loadKind (XLocalLogicIO::typeID, "<LL_OUT IO=\"1\"><LNK DEF_ID=\"90000\" SRCID=\"1\"/></LL_OUT>");

    ASSERT_EQ (point->getOutputLinks().size(), 1);
    EXPECT_EQ (point->getOutputLinks()[0]->XgetObjectTypeID(), XLocalLogicLink::typeID);
}

TEST (IOKinds, ALinkElementNamingNoCompilableLinkFailsTheLoad)
{
    struct Case
    {
        const char* name;
        int typeID;
        const char* message;
    };

    // The first three types can be created but are rejected by the loading point, which names
    // itself in the message. The last one fails earlier, in the object factory, and so carries the
    // factory's message.
    const Case cases[] =
    {
        { "a system component", 70000, "XLocalAudioIO::XloadXML: Not a link object type: 70000" },
        { "an IO point", 280000, "XLocalAudioIO::XloadXML: Not a link object type: 280000" },
        { "a plain link", 90000, "XLocalAudioIO::XloadXML: Not a link object type: 90000" },
        { "a link class nobody built", 290002, "XBaseObject->XcreateObject: Not Yet Implemented object ID 290002" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log;
        // The bad element stands between two good ones. Finding exactly one link afterwards proves
        // both that the earlier link is kept and that reading stops at the failure.
        auto point = loadKind (XLocalAudioIO::typeID,
                               "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"290000\"/><LA_LNK DEF_ID=\"" + juce::String (c.typeID)
                                   + "\"/><LA_LNK DEF_ID=\"290000\"/></LA_OUT>",
                               false);

        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name;
        EXPECT_EQ (point->getOutputLinks().size(), 1) << c.name << ": links read before stay";
    }
}

TEST (IOKinds, ALoadedLinkThePointRefusesIsLoggedByTheKind)
{
    XLogCapture log;
    // IO="5" is no known direction, and the point then refuses a link that is otherwise of the
    // right kind. Unlike a skipped element, this fails the load.
    auto point = loadKind (XCtlLogicIO::typeID, "<CL_OUT IO=\"5\"><CL_LNK DEF_ID=\"290014\"/></CL_OUT>", false);

    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XCtlLogicIO::XloadXML: Error Adding OLD Link."));
    EXPECT_TRUE (point->getOutputLinks().isEmpty());
}

//==============================================================================
TEST (IOKinds, EachKindDrawsItsPinAfterItsLabel)
{
    struct Case
    {
        const char* name;
        int typeID;
        int direction;
        std::vector<Fill> fills;
    };

    // This is the fill of a pin without links; a connected one has the lighter colour checked in
    // the next test.
    const juce::uint32 off = 0x93777B;

    // A pin is 13 units wide and starts at the drawing position, x = 100. Control pins are made of
    // two parts: an input has the 8-edged body from 100 to 109 and the triangle from 109 to 113,
    // an output has the triangle first, from 100 to 104, and then the body. Logic and control
    // in/out points have no fill, so only their label is sure to be found.
    const Case cases[] =
    {
        { "audio input", 280000, IN, { { 8, 100, 113, false, off } } },
        { "audio output", 280000, OUT, { { 8, 100, 113, false, off } } },
        { "audio in/out", 280000, INOUT, { { 8, 100, 113, false, off } } },
        { "logic input", 280001, IN, { { 3, 100, 113, false, off } } },
        { "logic output", 280001, OUT, { { 3, 100, 113, true, off } } },
        { "logic in/out", 280001, INOUT, {} },
        { "numeric output", 280018, OUT, { { 3, 100, 113, true, off } } },
        { "control input", 280006, IN, { { 8, 100, 109, false, off }, { 3, 109, 113, false, off } } },
        { "control output", 280006, OUT, { { 3, 100, 104, true, off }, { 8, 104, 113, false, off } } },
        { "control in/out", 280006, INOUT, {} },
    };

    for (const auto& c : cases)
    {
        auto point = makeKind (c.typeID, c.direction);
        point->XsetBaseLabel ("P");

        juce::MemoryOutputStream written;
        int handles = 1000;
        // The position must stay at y = 200, since fillsOf() measures the direction of a triangle
        // against that height.
        ASSERT_TRUE (point->XexportDXFWithColour (written, { 100, 200 }, { 40, 20 }, handles, 0)) << c.name;

        const auto entities = readDXFEntities (written.toString());
        ASSERT_FALSE (entities.empty()) << c.name;
        EXPECT_EQ (entities[0].type, "MTEXT") << c.name;

        const auto fills = fillsOf (entities);
        // The sizes must agree before the loop below indexes both lists with the same counter.
        ASSERT_EQ (fills.size(), c.fills.size()) << c.name;

        for (size_t i = 0; i < fills.size(); ++i)
        {
            EXPECT_EQ (fills[i].edges, c.fills[i].edges) << c.name << " " << i;
            EXPECT_EQ (fills[i].left, c.fills[i].left) << c.name << " " << i;
            EXPECT_EQ (fills[i].right, c.fills[i].right) << c.name << " " << i;
            EXPECT_EQ (fills[i].pointsLeft, c.fills[i].pointsLeft) << c.name << " " << i;
            EXPECT_EQ (fills[i].colour, c.fills[i].colour) << c.name << " " << i;
        }
    }
}

TEST (IOKinds, AConnectedPinIsFilledLighter)
{
    auto point = makeKind (XLocalAudioIO::typeID, IN);
    auto link = createObjectAs<XLink> (XLocalAudioLink::typeID);
    ASSERT_TRUE (point->XaddInputLink (link.get()));

    juce::MemoryOutputStream written;
    int handles = 1000;
    ASSERT_TRUE (point->XexportDXF (written, { 0, 100 }, { 40, 20 }, handles));

    const auto fills = fillsOf (readDXFEntities (written.toString()));
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (fills[0].colour, 0xFFB8C4u);

    XRefusingOutputStream refusing (0);
    EXPECT_FALSE (point->XexportDXF (refusing, { 0, 100 }, { 40, 20 }, handles)) << "the label cannot be written";
}

TEST (IOKinds, APinThatCannotBeWrittenFailsTheDrawing)
{
    auto point = makeKind (XLocalControlIO::typeID, IN);
    int handles = 1000;

    XRefusingOutputStream labelOnly (-1);
    // The qualified call bypasses the kind's own drawing and runs the base version, which writes
    // the label alone. Its number of attempts tells how many writes to accept so that the next
    // refusal falls on the first write of the pin.
    ASSERT_TRUE (point->XIO::XexportDXFWithColour (labelOnly, { 0, 100 }, { 40, 20 }, handles, 0));

    XRefusingOutputStream refusingThePin (labelOnly.getAttempts());
    EXPECT_FALSE (point->XexportDXFWithColour (refusingThePin, { 0, 100 }, { 40, 20 }, handles, 0));
}
