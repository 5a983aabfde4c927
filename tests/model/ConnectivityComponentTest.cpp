/*
 * Tests a component that owns a list of input points and a list of output points, from lookup by
 * position through links, labels and loop checks to loading, drawing, billing and saving. The
 * earlier tests mostly build bare components with XLinkFixture and join them by hand; most of the
 * later ones use XModuleFixture, whose mixers and routers can build their own points. Many
 * refusals are checked both by the returned value and by the text caught in an XLogCapture, so
 * those log messages are part of what is tested. The tests share constants and small helpers but
 * no objects: fixtures, logs and streams are made inside the test that uses them.
 */
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XModelTestObjects.h"
#include "XRefusingOutputStream.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;
    // These numbers must equal the ID attributes in the definitions below, as they tie a component
    // to its propagation setting.
    constexpr int passType = 70002, stopType = 70003;

    // Apart from their names, the two definitions differ in SUPPORT_PROPAGATE alone, so a
    // different outcome between the types comes from that setting.
    const char* const propagationDefinitions =
        "<DEFINITION ID=\"70002\" NAME=\"Pass\" DESC=\"Pass\"><IO SUPPORT_PROPAGATE=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70003\" NAME=\"Stop\" DESC=\"Stop\"><IO SUPPORT_PROPAGATE=\"FALSE\"/></DEFINITION>";

    /** A container whose answer to a label sync is given by the test. */
    class XSyncingContainer : public XFakeLinkedContainer
    {
    public:
        // The arguments are ignored: the tests look at how often a container is asked and at what
        // happens after its answer.
        bool XsyncIOPointLabel (bool, XIO*, XIO*, const juce::String&) override
        {
            // Counted before answering, so a refused request shows in the count as well.
            ++syncRequests;
            return acceptsSync;
        }

        bool acceptsSync = true;
        // Runs on for the life of the container; a test with several calls has to add up the
        // requests.
        int syncRequests = 0;
    };
}

//==============================================================================
TEST (ConnectivityComponent, PointsAreFoundByTheirPositionInTheirList)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent (2, 1);

    EXPECT_EQ (component->XgetInputPoint (1), component->getInputPoints()[1]);
    EXPECT_EQ (component->XgetOutputPoint (0)->getNumber(), 0);
    // Two inputs hold positions 0 and 1, so 2 is the first one past the end. The lookup answers
    // null there and for negative positions, and callers must check for it.
    EXPECT_EQ (component->XgetInputPoint (2), nullptr);
    EXPECT_EQ (component->XgetInputPoint (-1), nullptr);
    EXPECT_EQ (component->XgetOutputPoint (1), nullptr);
    EXPECT_EQ (component->getInputCount(), 2);
    EXPECT_EQ (component->getOutputCount(), 1);
}

// The component has inputs 0 to 3 and a single output, and none of its points is in/out. Each call
// in the table fails for one reason: a position outside the list, a point of the wrong kind, or a
// link the point does not hold.
TEST (ConnectivityComponent, ConnectingAndDisconnectingByNumberLogWhereNoSuitablePointAnswers)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent (4, 1);
    // The test owns this link, which is destroyed before the fixture's component. The disconnect
    // near the end therefore matters: no point is left holding it.
    auto link = createObjectAs<XLink> (XIO::plainLinkTypeID);

    struct Case
    {
        const char* name;
        std::function<bool()> call;
        const char* message;
    };

    // The lambdas below capture by value, so they copy these plain pointers and ownership of the
    // link stays where it is.
    auto* c = component;
    auto* l = link.get();

    // The messages repeat the component's own text letter for letter, spelling included; a change
    // on one side needs the same change on the other.
    const Case cases[] =
    {
        { "input past the list", [=] { return c->XconnectInputPoint (7, l); },
          "XConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:7 Available Points:4" },
        { "in/out destination on an input", [=] { return c->XconnectInOutDestPoint (0, l); },
          "XConnectivityComponent::XconnectInOutDestPoint: Error conencting Output Point index:0" },
        { "input holding no such link", [=] { return c->XdisconnectInputPoint (1, l); },
          "XConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:1" },
        { "negative output", [=] { return c->XdisconnectOutputPoint (-1, l); },
          "XConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:-1" },
        { "in/out source on an input", [=] { return c->XdisconnectInOutSourcePoint (0, l); },
          "XConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting InOut Source Point index:0" },
        { "in/out destination past the list", [=] { return c->XdisconnectInOutDestPoint (5, l); },
          "XConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting InOut Source Point index:5" },
    };

    for (const auto& testCase : cases)
    {
        // A new capture for each case, so a message logged by an earlier call cannot satisfy a
        // later check.
        XLogCapture log;
        EXPECT_FALSE (testCase.call()) << testCase.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, testCase.message)) << testCase.name;
    }

    // The same link now goes to a free input. Success has to be silent, hence the check that
    // nothing at all was captured.
    XLogCapture quiet;
    EXPECT_TRUE (component->XconnectInputPoint (2, l));
    EXPECT_EQ (component->XgetInputPoint (2)->getInputLink(), l);
    EXPECT_TRUE (component->XdisconnectInputPoint (2, l));
    EXPECT_TRUE (quiet.getMessages().isEmpty());
}

TEST (ConnectivityComponent, InOutLinksConnectAtInOutPointsOfTheInputList)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent();
    component->addPoint (XIO::plainPointTypeID, IN);
    // An in/out point is kept in the input list. Being added second, it answers to position 1 in
    // the calls below.
    auto* inOut = component->addPoint (XIO::plainPointTypeID, INOUT);
    auto arriving = createObjectAs<XLink> (XIO::plainLinkTypeID);

    EXPECT_TRUE (component->XconnectInOutDestPoint (1, arriving.get()));
    EXPECT_EQ (inOut->getInOutDestinationLinks()[0], arriving.get());
    EXPECT_TRUE (component->XdisconnectInOutDestPoint (1, arriving.get()));
    EXPECT_FALSE (inOut->isConnected());
}

//==============================================================================
TEST (ConnectivityComponent, ALabelGoesToTheFirstOutputPairedWithTheInput)
{
    // The definitions are loaded before the component is made and, being declared first, outlive
    // the fixture. The test pins down what makes a pair: the output must have the input's number,
    // group type and point type. The input has number 3 and group 1. Output 3 shares the number
    // but not the group, so the search must go past it to output 4.
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    auto* component = fixture.addComponent (4, 5, passType);
    auto* input = component->XgetInputPoint (3);
    input->setGroupType (1);

    // Outputs: 0-2 by position; 3 of another group; 4 renumbered into the pair.
    component->XgetOutputPoint (3)->setGroupType (0);
    auto* paired = component->XgetOutputPoint (4);
    paired->setNumber (3);
    paired->setGroupType (1);

    // True means that nothing refused the label, not that it reached another point.
    EXPECT_TRUE (component->XsetIOPointLabel (false, input, nullptr, 0, "No"));
    EXPECT_EQ (paired->getLabel(), "") << "without propagate nothing moves";

    // The third argument is the point the request came from. It is the one match here, so leaving
    // it out means no pair is found, and a label is not sent back to its sender.
    EXPECT_TRUE (component->XsetIOPointLabel (true, input, paired, 0, "No"));
    EXPECT_EQ (paired->getLabel(), "") << "the point the request came from is never its own pair";

    EXPECT_TRUE (component->XsetIOPointLabel (true, input, nullptr, 0, "Yes"));
    EXPECT_EQ (paired->getLabel(), "Yes");
    EXPECT_EQ (component->XgetOutputPoint (3)->getLabel(), "");

    // Number and group still match, so the point type alone now breaks the pair and the label
    // stays at "Yes".
    paired->setPointType (1);
    EXPECT_TRUE (component->XsetIOPointLabel (true, input, nullptr, 0, "Type"));
    EXPECT_EQ (paired->getLabel(), "Yes") << "the point type must match too";
}

TEST (ConnectivityComponent, WithoutPropagationSupportALabelStaysAtTheInput)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;

    // One type has a definition that says FALSE, the other is the fixture's own type; neither may
    // pass a label on.
    for (int type : { stopType, XLinkFixture::componentTypeID })
    {
        auto* component = fixture.addComponent (1, 1, type);
        juce::String error;

        // Having nowhere to pass the label is no failure: setting and validating both answer true
        // while the output stays blank.
        EXPECT_TRUE (component->XsetIOPointLabel (true, component->XgetInputPoint (0), nullptr, 0, "L")) << type;
        EXPECT_TRUE (component->XvalidateIOPointLabel (true, component->XgetInputPoint (0), nullptr, "L", error)) << type;
        EXPECT_EQ (component->XgetOutputPoint (0)->getLabel(), "") << type;
    }
}

TEST (ConnectivityComponent, ASyncRefusedAboveIsNotPassedToThePairedOutput)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    // Parent of both components, so its single counter sees the request for the first one and the
    // request that arrives through the link.
    XSyncingContainer above;
    // The type must support propagation, otherwise the paired output would not be followed even
    // after an accepted sync.
    auto* component = above.add (createObjectAs<XTestConnectable> (passType, &above));
    component->addPoint (XIO::plainPointTypeID, IN);
    component->addPoint (XIO::plainPointTypeID, OUT);
    auto* downstream = above.add (createObjectAs<XTestConnectable> (passType, &above));
    downstream->addPoint (XIO::plainPointTypeID, IN);
    XLinkFixture::connect (*component, 0, *downstream, 0);

    // The parent is asked before the paired output, and its refusal ends the sync and becomes the
    // result.
    above.acceptsSync = false;
    EXPECT_FALSE (component->XsyncIOPointLabel (true, component->XgetInputPoint (0), nullptr, "L"));
    EXPECT_EQ (above.syncRequests, 1) << "the parent only: the paired output's link was not followed";

    // The counter still stands at 1 from the refused call. This call adds two requests, which
    // gives 3.
    above.acceptsSync = true;
    EXPECT_TRUE (component->XsyncIOPointLabel (true, component->XgetInputPoint (0), nullptr, "L"));
    EXPECT_EQ (above.syncRequests, 3) << "the parent, then downstream's parent through the paired output";
}

//==============================================================================
TEST (ConnectivityComponent, TheModifiedStateReachesThePointsAndTheirLinksWithinTheCounts)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (2, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);

    // The result tells whether anything changed. The first call still finds something marked as
    // modified and answers true; the second finds everything clear and answers false.
    EXPECT_TRUE (from->XsetModifiedState (false));
    EXPECT_FALSE (link->XisModified());
    EXPECT_FALSE (from->XsetModifiedState (false)) << "nothing changed";

    // Lowers the declared counts without removing points: both inputs stay in the list and can be
    // looked up, but walks stop after the first.
    from->setPointCounts (1, 1);
    EXPECT_TRUE (from->XsetModifiedState (true));
    EXPECT_TRUE (from->XisModified());
    EXPECT_TRUE (from->XgetInputPoint (0)->XisModified());
    EXPECT_FALSE (from->XgetInputPoint (1)->XisModified()) << "beyond the declared count";
    EXPECT_TRUE (from->XgetOutputPoint (0)->XisModified());
    EXPECT_TRUE (link->XisModified());
}

TEST (ConnectivityComponent, RemovingAllLinksWalksThePointsWithinTheCounts)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 2);
    auto* to = fixture.addComponent (2, 0);
    XLinkFixture::connect (*from, 0, *to, 0);
    XLinkFixture::connect (*from, 1, *to, 1);

    // Both outputs stay in the list while one is declared, so the walk clears output 0 and leaves
    // the link of output 1 in place.
    from->setPointCounts (0, 1);
    from->XremoveAllLinks();

    EXPECT_FALSE (from->XgetOutputPoint (0)->isConnected());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_TRUE (from->XgetOutputPoint (1)->isConnected()) << "beyond the declared count";

    // This component still declares two inputs. Removing a link clears both of its ends, so the
    // output that its own component's walk skipped is freed from here.
    to->XremoveAllLinks();
    EXPECT_FALSE (from->XgetOutputPoint (1)->isConnected()) << "removed from the other end";
}

TEST (ConnectivityComponent, TheOwnerReachesEveryPointAndLink)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    // An empty container: a link that searches it for its source component finds nothing.
    XFakeLinkedContainer other;

    from->XsetOwnerComponent (&other);

    // Visible through what the stored owner decides: the container links look in.
    XLogCapture log;
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), nullptr);
    EXPECT_EQ (log.getMessages().size(), 1);

    // Puts the real container back, which makes the lookup work again. It also matters for the end
    // of the test, because the other container is destroyed before the fixture.
    from->XsetOwnerComponent (&fixture.container);
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), from->XgetOutputPoint (0));
}

TEST (ConnectivityComponent, TheLoopCheckFollowsOutputLinksAndAsksInputsComponents)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (1, 2);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);

    // The first argument is the component being looked for. The walk goes from the output over its
    // link to the input at the far end, whose component is the one sought, so the answer is false.
    EXPECT_FALSE (from->XgetOutputPoint (0)->XisLoopFree (to, 1, 1000)) << "reaches the start";
    // The same walk, now looking for the component it set out from. The far component has no
    // outputs, so the walk ends without coming back and the answer is true.
    EXPECT_TRUE (from->XgetOutputPoint (0)->XisLoopFree (from, 1, 1000));
    EXPECT_TRUE (from->XgetOutputPoint (1)->XisLoopFree (to, 1, 1000)) << "no links";
    EXPECT_FALSE (to->XgetInputPoint (0)->XisLoopFree (to, 1, 1000)) << "an input asks its own component";
    EXPECT_FALSE (link->XisLoopFree (to, 1, 1000));

    auto loose = createObjectAs<XLink> (XIO::plainLinkTypeID);
    EXPECT_TRUE (loose->XisLoopFree (to, 1, 1000)) << "no destination";
    // The qualified call goes past any override to the base version, which answers true even when
    // a component is asked about itself.
    EXPECT_TRUE (from->XConnectivityComponent::XcheckLoopFree (from, 1, 1000)) << "the base answers true";
}

//==============================================================================
namespace
{
    /** Tells which components have been deleted. */
    class XDeletionWatch : public XComponentDestroyedListener
    {
    public:
        void XcomponentDestroyed (XComponent* component) override  { destroyed.add (component); }

        // These objects are gone by the time a test looks here, so the pointers may be compared
        // but not followed.
        juce::Array<XComponent*> destroyed;
    };

    // A count of zero or less gives an empty text.
    juce::String repeated (const juce::String& text, int times)
    {
        juce::String result;

        for (int i = 0; i < times; ++i)
            result << text;

        return result;
    }
}

TEST (ConnectivityComponent, TheCountsOffsetsAndFlagAreWrittenOnlyWhenSet)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent();

    const auto empty = savedAttributes (*component);

    for (const char* name : { "NUM_IN_IO", "NUM_OUT_IO", "CH_OFFSET_DONE", "IN_OFFSET", "OUT_OFFSET" })
        EXPECT_FALSE (empty.contains (name)) << name;

    // The flag is in lower case on purpose, and the output count and offset are left out, so that
    // one element covers values that are set, not set and not recognised.
    auto element = juce::parseXML ("<COMPONENT NUM_IN_IO=\"3\" IN_OFFSET=\"-2\" CH_OFFSET_DONE=\"true\"/>");
    ASSERT_TRUE (component->XloadXMLAttribute (*element));
    // No point element is read here, so 3 is the declared number and not the length of a list.
    EXPECT_EQ (component->getInputCount(), 3);
    EXPECT_EQ (component->getInputOffset(), -2);
    EXPECT_FALSE (component->areChannelOffsetsDone()) << "only the exact text TRUE sets the flag";
    // Matching the end of the text checks the order and shows that no other attribute stands
    // between or after these two.
    EXPECT_TRUE (savedAttributes (*component).endsWith (" NUM_IN_IO=\"3\" IN_OFFSET=\"-2\""));
}

TEST (ConnectivityComponent, APlainComponentCannotBuildItsPoints)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent();

    XLogCapture log;
    // A plain component refuses and says so in the log; building points from a definition is left
    // to kinds such as the mixer used further down.
    EXPECT_FALSE (component->XreConstructIOPointsFromDefinition());
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                           "XConnectivityComponent::XreConstructIOPointsFromDefinition: Function NOT IMPLEMENTED"));
}

//==============================================================================
TEST (ConnectivityComponent, TheCurrentFormReadsThePointElementsItsNamesKnow)
{
    XModuleFixture fixture;
    juce::String points;

    for (int i = 0; i < 8; ++i)
        points << "<SA_IN DEF_ID=\"280004\" NU=\"" << i << "\" LBL=\"In" << i << "\"/>";

    XLogCapture log (XUtility::XlogError);
    // Eight inputs and one output are usable, against declared counts of 12 and 4. The other
    // children are passed over without an error: an element that is no point, one without a class,
    // one with an unknown class and a preset. CH_OFFSET_DONE is TRUE so that loading does not
    // rebuild the points from the definition and what was read can be counted.
    auto* mixer = fixture.load (TestModules::mixer,
                                "<COMPONENT NUM_IN_IO=\"12\" NUM_OUT_IO=\"4\" CH_OFFSET_DONE=\"TRUE\">" + points
                                + "<EDIT_ATTR X=\"5\"/><SA_IN LBL=\"no class\"/><SA_IN DEF_ID=\"9999999\"/>"
                                  "<PRESET DEF_ID=\"230000\"/><SA_OUT DEF_ID=\"280004\" IO=\"1\"/></COMPONENT>");

    EXPECT_EQ (mixer->getInputCount(), 8) << "the points read, not NUM_IN_IO";
    EXPECT_EQ (mixer->getInputPoints().size(), 8);
    EXPECT_EQ (mixer->XgetInputPoint (7)->getLabel(), "In7");
    EXPECT_EQ (mixer->getOutputCount(), 1);
    EXPECT_EQ (mixer->XgetOutputPoint (0)->getDirection(), XIO::output);
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

// The element's name tells the point class: a file naming another class
// (another kind, a component, a link) is refused rather than built.
TEST (ConnectivityComponent, APointElementMustNameThePointClassOfItsKind)
{
    struct Case
    {
        const char* name;
        const char* points;
        const char* message;
        // Points expected in both lists together. A refused element does not discard those read
        // before it: in the first case 280004 stays and 280005 is dropped, which leaves 1.
        int pointsKept;
    };

    // The first three cases are stopped because the class does not belong to the element's name.
    // The last one gets its message from the creation of the object instead.
    const Case cases[] =
    {
        { "a logic point under an audio name", "<SA_IN DEF_ID=\"280004\"/><SA_IN DEF_ID=\"280005\"/>",
          "XConnectivityComponent::XloadXML: Wrong IO object type 280005 for SA_IN", 1 },
        { "a system component", "<SA_IN DEF_ID=\"70000\"/>",
          "XConnectivityComponent::XloadXML: Wrong IO object type 70000 for SA_IN", 0 },
        { "a link", "<NA_OUT DEF_ID=\"90000\"/>",
          "XConnectivityComponent::XloadXML: Wrong IO object type 90000 for NA_OUT", 0 },
        { "a point class nobody built", "<SE_IN DEF_ID=\"280009\"/>", "XBaseObject->XcreateObject: Not Yet Implemented object ID 280009", 0 },
    };

    for (const auto& c : cases)
    {
        XModuleFixture fixture;
        XLogCapture log;
        // The closing false is the result expected from loading: one refused point makes the load
        // fail, although the points already read are kept.
        auto* mixer = fixture.load (TestModules::mixer,
                                    juce::String ("<COMPONENT CH_OFFSET_DONE=\"TRUE\">") + c.points + "</COMPONENT>", false);

        EXPECT_EQ (mixer->getInputPoints().size() + mixer->getOutputPoints().size(), c.pointsKept) << c.name;
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (c.message))
            << c.name << ": " << log.getMessages().joinIntoString ("\n");
    }
}

// Walks, saving and destruction stop at 256 points a list: a file with more
// would leave points nobody saves or deletes.
TEST (ConnectivityComponent, LoadingKeepsAtMost256PointsPerList)
{
    XModuleFixture fixture;
    XLogCapture log;
    // Of 300 inputs 256 are kept, and the message reports the other 44 as a total. The outputs
    // come after the surplus inputs to show that a full input list does not end the reading.
    auto* mixer = fixture.load (TestModules::mixer,
                                "<COMPONENT CH_OFFSET_DONE=\"TRUE\">" + repeated ("<SA_IN DEF_ID=\"280004\"/>", 300)
                                + repeated ("<SA_OUT DEF_ID=\"280004\" IO=\"1\"/>", 2) + "</COMPONENT>");

    EXPECT_EQ (mixer->getInputPoints().size(), 256);
    EXPECT_EQ (mixer->getInputCount(), 256);
    EXPECT_EQ (mixer->getOutputCount(), 2);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                           "XConnectivityComponent::XloadXML: Only 256 input points are kept. Skipped:44"));
}

TEST (ConnectivityComponent, LoadingTheCurrentFormDeletesThePointsThatWereThere)
{
    XModuleFixture fixture;
    auto* source = fixture.addSource (1);
    auto* mixer = fixture.add (TestModules::mixer);
    // Setting the number of input channels makes the mixer build its points, here positions 0 and
    // 1.
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
    ASSERT_NE (XModuleFixture::connect (*source, 0, *mixer, 0), nullptr);

    // Destroyed before the fixture, which is harmless to the points it watches: both must be gone
    // by then for the test to pass.
    XDeletionWatch watch;
    auto* first = mixer->XgetInputPoint (0);
    auto* second = mixer->XgetInputPoint (1);
    first->XaddComponentDestroyedListener (&watch);
    second->XaddComponentDestroyedListener (&watch);

    // One point of the same class as before. The load must still make a new one instead of reusing
    // the first, so two deletions are expected and not one.
    auto element = juce::parseXML ("<COMPONENT CH_OFFSET_DONE=\"TRUE\"><SA_IN DEF_ID=\"280004\"/></COMPONENT>");
    ASSERT_TRUE (mixer->XloadXML (*element));

    // From here on the two point pointers serve as addresses to compare; the objects no longer
    // exist.
    EXPECT_EQ (watch.destroyed.size(), 2);
    EXPECT_TRUE (watch.destroyed.contains (first) && watch.destroyed.contains (second));
    EXPECT_EQ (mixer->getInputPoints().size(), 1);
    EXPECT_TRUE (source->XgetOutputPoint (0)->getOutputLinks().isEmpty()) << "the link went with its point";
}

//==============================================================================
TEST (ConnectivityComponent, AnInOrOutChildMakesTheOlderFormReadByPosition)
{
    struct Case
    {
        const char* name;
        int type;
        const char* element;
        bool loads;
        // Null where the load is expected to succeed; the log is not checked then.
        const char* message;
    };

    // An IN or OUT child switches the reading to the older form, in which the number of elements
    // must equal the number of points the definition gives. In the first case the SA_IN is not
    // counted, hence 6 against 5. Extra elements are reported by position from 0, so the third
    // input of two is #2. The router has three points on each side for NUM_IN 2 and NUM_OUT 1, as
    // the last case shows.
    const Case cases[] =
    {
        { "five inputs for six", TestModules::mixer,
          "<COMPONENT NUM_IN=\"6\"><SA_IN DEF_ID=\"280004\"/><IN/><IN/><IN/><IN/><IN/></COMPONENT>", false,
          "XConnectivityComponent::XloadXML: Number of IO IN points not match with definition 6 vs 5" },
        { "three inputs for two", TestModules::mixer, "<COMPONENT NUM_IN=\"2\"><IN/><IN/><IN/></COMPONENT>", false,
          "XConnectivityComponent::XloadXML: Error loading OLD Input point #2" },
        { "two outputs for three", TestModules::router,
          "<COMPONENT NUM_IN=\"2\" NUM_OUT=\"1\"><IN/><IN/><IN/><OUT/><OUT/></COMPONENT>", false,
          "XConnectivityComponent::XloadXML: Number of IO OUT points not match with definition 3 vs 2" },
        { "four outputs for three", TestModules::router,
          "<COMPONENT NUM_IN=\"2\" NUM_OUT=\"1\"><IN/><IN/><IN/><OUT/><OUT/><OUT/><OUT/></COMPONENT>", false,
          "XConnectivityComponent::XloadXML: Error loading OLD Output point #3" },
        { "all there", TestModules::router,
          "<COMPONENT NUM_IN=\"2\" NUM_OUT=\"1\"><IN/><IN/><IN/><OUT/><OUT/><OUT/></COMPONENT>", true, nullptr },
    };

    for (const auto& c : cases)
    {
        XModuleFixture fixture;
        XLogCapture log;
        fixture.load (c.type, c.element, c.loads);

        if (c.message != nullptr)
        {
            EXPECT_TRUE (loggedAt (log, XUtility::XlogError, c.message)) << c.name << ": "
                                                                         << log.getMessages().joinIntoString ("\n");
        }
    }
}

TEST (ConnectivityComponent, OlderFormPointsTakeWhatTheirElementsSayAndTheirPosition)
{
    XModuleFixture fixture;
    // The definition decides how many points there are, and each IN fills the one at its own
    // place. The label is therefore taken over, while the NU of 7 gives way to position 0.
    auto* mixer = fixture.load (TestModules::mixer,
                                "<COMPONENT NUM_IN=\"2\"><IN LBL=\"Vocal\" NU=\"7\"/><IN LBL=\"Bass\"/>"
                                "<SA_IN DEF_ID=\"280004\"/></COMPONENT>");

    ASSERT_EQ (mixer->getInputPoints().size(), 2) << "the current-form child is not read";
    EXPECT_EQ (mixer->XgetInputPoint (0)->getLabel(), "Vocal");
    EXPECT_EQ (mixer->XgetInputPoint (0)->getNumber(), 0) << "numbered by position";
    EXPECT_EQ (mixer->XgetInputPoint (1)->getLabel(), "Bass");
}

TEST (ConnectivityComponent, AComponentLoadedWithoutItsOffsetsIsRebuilt)
{
    XModuleFixture fixture;

    // Neither points nor flag in the element: the mixer builds two points from NUM_IN and sets the
    // flag itself.
    auto* rebuilt = fixture.load (TestModules::mixer, "<COMPONENT NUM_IN=\"2\"/>");
    EXPECT_EQ (baseLabelsOf (rebuilt->getInputPoints()), juce::StringArray ({ "L 1", "L 2" }));
    EXPECT_TRUE (rebuilt->areChannelOffsetsDone());

    // With the flag set the element is taken at its word, so the list stays empty although NUM_IN
    // says 2.
    auto* asRead = fixture.load (TestModules::mixer, "<COMPONENT NUM_IN=\"2\" CH_OFFSET_DONE=\"TRUE\"/>");
    EXPECT_TRUE (asRead->getInputPoints().isEmpty()) << "kept as read";

    // One of two points is in the element. The rebuild keeps it, adds the missing second one and
    // gives the kept point its base label without touching its own label.
    auto* kept = fixture.load (TestModules::mixer,
                               "<COMPONENT NUM_IN=\"2\"><SA_IN DEF_ID=\"280004\" LBL=\"Vocal\"/></COMPONENT>");
    ASSERT_EQ (kept->getInputPoints().size(), 2);
    EXPECT_EQ (kept->XgetInputPoint (0)->getLabel(), "Vocal") << "the point read stays, with its settings";
    EXPECT_EQ (kept->XgetInputPoint (0)->getBaseLabel(), "L 1");
}

TEST (ConnectivityComponent, NetworkAudioPointsAreNumberedPerListAfterLoading)
{
    XModuleFixture fixture;
    // The plain audio point between the two network points shows that the index counts network
    // points alone: the one at position 2 gets index 1. The output list starts again at 0.
    auto* module = fixture.load (TestModules::mixer,
                                 "<COMPONENT CH_OFFSET_DONE=\"TRUE\"><NA_IN DEF_ID=\"280002\"/>"
                                 "<SA_IN DEF_ID=\"280004\"/><NA_IN DEF_ID=\"280002\"/>"
                                 "<NA_OUT DEF_ID=\"280002\" IO=\"1\"/></COMPONENT>");

    EXPECT_EQ (module->XgetInputPoint (0)->XgetDanteIndex(), 0);
    EXPECT_EQ (module->XgetInputPoint (2)->XgetDanteIndex(), 1);
    EXPECT_EQ (module->XgetOutputPoint (0)->XgetDanteIndex(), 0);
}

//==============================================================================
TEST (ConnectivityComponent, TheDrawingPutsInputsDownTheLeftEdgeAndOutputsDownTheRight)
{
    XModuleFixture fixture;
    // Both registrations must be in place before the router is loaded, because loading creates the
    // points; they make the casts to XDrawRecord below succeed.
    XScopedClassRegistration audio { "XSystemAudioIO", makePlainCreator<XDrawnPoint<4>>() };
    XScopedClassRegistration logic { "XSystemLogicIO", makePlainCreator<XDrawnPoint<5>>() };
    auto* router = fixture.load (TestModules::router,
                                 "<COMPONENT X=\"100\" Y=\"200\" WIDTH=\"90\" HEIGHT=\"80\" NUM_IN=\"2\" NUM_OUT=\"1\"/>");

    juce::MemoryOutputStream dxf;
    // Passed by reference and moved on as handles are used up, so a value above 1000 shows that
    // something was written under a handle.
    int handles = 1000;
    ASSERT_TRUE (router->XexportDXF (dxf, { 0, 1000 }, { 0, 0 }, handles));
    EXPECT_GT (handles, 1000) << "the box comes first";

    const auto recordOf = [] (XIO* point) { return dynamic_cast<XDrawRecord*> (point); };

    for (int i = 0; i < 3; ++i)
    {
        auto* input = recordOf (router->XgetInputPoint (i));
        auto* output = recordOf (router->XgetOutputPoint (i));
        ASSERT_TRUE (input != nullptr && output != nullptr);

        // Worked out for a component at (100, 200), 90 wide: inputs stand at 100 + 2 = 102 and
        // outputs at 100 + 90 - 15 = 175. In the drawing y grows upwards, so the top edge is at
        // 1000 - 200 = 800. The first point lies 37 below it at 763, and the next ones follow 10
        // lower each, at 753 and 743.
        EXPECT_EQ (input->drawnAt, juce::Point<int> (102, 763 - 10 * i)) << "input " << i;
        EXPECT_EQ (output->drawnAt, juce::Point<int> (175, 763 - 10 * i)) << "output " << i;
        // The extent handed to a point is the width and height of its component.
        EXPECT_EQ (input->drawnExtent, juce::Point<int> (90, 80));
        EXPECT_EQ (input->draws, 1);
    }
}

TEST (ConnectivityComponent, TheBillOfMaterialDescribesTheFirstConnectedInputOnTheComponentsLine)
{
    XModuleFixture fixture;
    auto* source = fixture.addSource (2);
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetName ("Desk");
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 3);
    // Input 0 stays free on purpose: the first connected input is then position 1, which the list
    // names "Input 2".
    XModuleFixture::connect (*source, 0, *mixer, 1);
    XModuleFixture::connect (*source, 1, *mixer, 2);

    juce::OwnedArray<XBOMItem> list;
    auto item = std::make_unique<XBOMItem>();
    bool added = false;
    // Running totals passed by reference. The mixer takes the next equipment number, 1, and its
    // two connected inputs take cable numbers 1 and 2.
    int equipment = 0, cables = 0;
    mixer->XfillBOMList (item, true, added, list, true, equipment, cables);

    EXPECT_TRUE (added);
    // With add set, the list takes over ownership of the entry and the caller's pointer is left
    // null.
    EXPECT_EQ (item, nullptr) << "filed in the list";
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0]->name.get(), "Desk");
    EXPECT_EQ (list[0]->itemNumber, 1);
    EXPECT_EQ (list[0]->inputConnection.get(), "Input 2(Audio)");
    EXPECT_EQ (list[0]->cableNumber, 1);
    EXPECT_EQ (list[1]->inputConnection.get(), "Input 3(Audio)") << "a line of its own";
    EXPECT_EQ (list[1]->cableNumber, 2);
    // The second cable gets its own line but keeps the item number of the same mixer, which is why
    // the equipment total stays at 1.
    EXPECT_EQ (list[1]->itemNumber, 1);
    EXPECT_EQ (equipment, 1);
    EXPECT_EQ (cables, 2);
}

TEST (ConnectivityComponent, AComponentWithoutConnectedInputsHasTheConnectionNone)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);
    // Gives the mixer its points, none of them connected.
    mixer->XreConstructIOPointsFromDefinition();

    juce::OwnedArray<XBOMItem> list;
    auto item = std::make_unique<XBOMItem>();
    bool added = false;
    // Starts at 4 to show that numbering goes on from the caller's total: this component becomes
    // item 5.
    int equipment = 4, cables = 0;
    mixer->XfillBOMList (item, false, added, list, true, equipment, cables);

    ASSERT_NE (item, nullptr) << "without add the entry stays with the caller";
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (item->inputConnection.get(), "None");
    EXPECT_EQ (item->itemNumber, 5);

    XLogCapture log;
    std::unique_ptr<XBOMItem> none;
    // Set by hand, so that the check after the call can tell a flag left alone from one cleared.
    added = true;
    mixer->XfillBOMList (none, true, added, list, true, equipment, cables);
    EXPECT_TRUE (added) << "left alone";
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XConnectivityComponent::XfillBOMList: null bomData"));
}

TEST (ConnectivityComponent, LabelListsShowTheLabelOrElseTheBaseLabel)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4);
    mixer->XgetInputPoint (1)->xsetLabel ("Vox");
    mixer->XgetInputPoint (2)->xsetLabel ("   ");
    // Declares five inputs while the list holds four, which makes the walk below run one position
    // past the last point.
    mixer->setPointCounts (5, 0);

    // Holds pointers to texts inside the points, so the entries are valid only as long as those
    // points exist.
    juce::Array<const juce::String*> labels;
    // Starts at position 1 and runs to the declared count of 5, giving four entries for positions
    // 1 to 4. A position without a point still takes its place, as null, so entries and positions
    // stay in step.
    mixer->XgetInputLabels (1, labels);

    ASSERT_EQ (labels.size(), 4);
    EXPECT_EQ (*labels[0], "Vox");
    EXPECT_EQ (*labels[1], "L 3") << "a blank label is no label";
    EXPECT_EQ (labels[1], &mixer->XgetInputPoint (2)->getBaseLabel()) << "a reference to the point's own text";
    EXPECT_EQ (*labels[2], "L 4");
    EXPECT_EQ (labels[3], nullptr) << "no point at position 4";

    juce::Array<const juce::String*> outputs;
    mixer->XgetOutputLabels (0, outputs);
    EXPECT_TRUE (outputs.isEmpty());
}

TEST (ConnectivityComponent, TheComponentDeletesEveryPointItOwns)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4);

    XDeletionWatch watch;

    for (auto* point : mixer->getInputPoints())
        point->XaddComponentDestroyedListener (&watch);

    // Lowers the count to 1 with four points in the list. Deletion has to go by the list, or three
    // points would be left behind.
    mixer->setPointCounts (1, 0);
    // The true makes the container delete the mixer as well as remove it, so the pointer must not
    // be used afterwards.
    fixture.links.container.children.removeObject (mixer, true);

    EXPECT_EQ (watch.destroyed.size(), 4) << "not only those within the count";
}

// A point that cannot be written leaves the file incomplete; reporting success
// would let the save replace a good file with it.
TEST (ConnectivityComponent, APointThatCannotBeWrittenFailsTheSave)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);

    // With -1 the stream refuses nothing and simply counts the write attempts.
    XRefusingOutputStream counting (-1);
    // The qualified call writes just the part that comes from XNamedComponent, which tells how
    // many writes come before the first point.
    ASSERT_TRUE (mixer->XNamedComponent::XsaveXML (counting, false, false, false));
    const int headWrites = counting.getAttempts();

    // Accepts exactly that many writes, so the first refusal falls on the first write after the
    // head.
    XRefusingOutputStream refusing (headWrites);
    EXPECT_FALSE (mixer->XConnectivityComponent::XsaveXML (refusing, false, false, false));
    // One attempt beyond the head is the refused write itself; a higher number would mean that
    // saving went on after the failure.
    EXPECT_EQ (refusing.getAttempts(), headWrites + 1) << "nothing more after the refused write";

    XRefusingOutputStream accepting (-1);
    EXPECT_TRUE (mixer->XConnectivityComponent::XsaveXML (accepting, false, false, false));
    const auto saved = accepting.toString();
    // The first and the last place where a point element starts must differ, which proves that at
    // least two were written. The closing tag at the end shows that the last one is complete.
    EXPECT_TRUE (saved.endsWith ("</SA_IN>") && saved.indexOf ("\n<SA_IN") != saved.lastIndexOf ("\n<SA_IN")) << saved;
}
