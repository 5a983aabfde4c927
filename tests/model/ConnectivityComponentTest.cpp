#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    constexpr int IN = XIO::input, OUT = XIO::output, INOUT = XIO::inOut;
    constexpr int passType = 70002, stopType = 70003;

    const char* const propagationDefinitions =
        "<DEFINITION ID=\"70002\" NAME=\"Pass\" DESC=\"Pass\"><IO SUPPORT_PROPAGATE=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70003\" NAME=\"Stop\" DESC=\"Stop\"><IO SUPPORT_PROPAGATE=\"FALSE\"/></DEFINITION>";

    /** A container whose answer to a label sync is given by the test. */
    class XSyncingContainer : public XFakeLinkedContainer
    {
    public:
        bool XsyncIOPointLabel (bool, XIO*, XIO*, const juce::String&) override
        {
            ++syncRequests;
            return acceptsSync;
        }

        bool acceptsSync = true;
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
    EXPECT_EQ (component->XgetInputPoint (2), nullptr);
    EXPECT_EQ (component->XgetInputPoint (-1), nullptr);
    EXPECT_EQ (component->XgetOutputPoint (1), nullptr);
    EXPECT_EQ (component->getInputCount(), 2);
    EXPECT_EQ (component->getOutputCount(), 1);
}

TEST (ConnectivityComponent, ConnectingAndDisconnectingByNumberLogWhereNoSuitablePointAnswers)
{
    XLinkFixture fixture;
    auto* component = fixture.addComponent (4, 1);
    auto link = createObjectAs<XLink> (XIO::plainLinkTypeID);

    struct Case
    {
        const char* name;
        std::function<bool()> call;
        const char* message;
    };

    auto* c = component;
    auto* l = link.get();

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
        XLogCapture log;
        EXPECT_FALSE (testCase.call()) << testCase.name;
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError, testCase.message)) << testCase.name;
    }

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

    EXPECT_TRUE (component->XsetIOPointLabel (false, input, nullptr, 0, "No"));
    EXPECT_EQ (paired->getLabel(), "") << "without propagate nothing moves";

    EXPECT_TRUE (component->XsetIOPointLabel (true, input, paired, 0, "No"));
    EXPECT_EQ (paired->getLabel(), "") << "the point the request came from is never its own pair";

    EXPECT_TRUE (component->XsetIOPointLabel (true, input, nullptr, 0, "Yes"));
    EXPECT_EQ (paired->getLabel(), "Yes");
    EXPECT_EQ (component->XgetOutputPoint (3)->getLabel(), "");

    paired->setPointType (1);
    EXPECT_TRUE (component->XsetIOPointLabel (true, input, nullptr, 0, "Type"));
    EXPECT_EQ (paired->getLabel(), "Yes") << "the point type must match too";
}

TEST (ConnectivityComponent, WithoutPropagationSupportALabelStaysAtTheInput)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;

    for (int type : { stopType, XLinkFixture::componentTypeID })
    {
        auto* component = fixture.addComponent (1, 1, type);
        juce::String error;

        EXPECT_TRUE (component->XsetIOPointLabel (true, component->XgetInputPoint (0), nullptr, 0, "L")) << type;
        EXPECT_TRUE (component->XvalidateIOPointLabel (true, component->XgetInputPoint (0), nullptr, "L", error)) << type;
        EXPECT_EQ (component->XgetOutputPoint (0)->getLabel(), "") << type;
    }
}

TEST (ConnectivityComponent, ASyncRefusedAboveIsNotPassedToThePairedOutput)
{
    XScopedDefinitionLibraries libraries ("TavrinSystemComponentConf_xml", propagationDefinitions);
    XLinkFixture fixture;
    XSyncingContainer above;
    auto* component = above.add (createObjectAs<XTestConnectable> (passType, &above));
    component->addPoint (XIO::plainPointTypeID, IN);
    component->addPoint (XIO::plainPointTypeID, OUT);
    auto* downstream = above.add (createObjectAs<XTestConnectable> (passType, &above));
    downstream->addPoint (XIO::plainPointTypeID, IN);
    XLinkFixture::connect (*component, 0, *downstream, 0);

    above.acceptsSync = false;
    EXPECT_FALSE (component->XsyncIOPointLabel (true, component->XgetInputPoint (0), nullptr, "L"));
    EXPECT_EQ (above.syncRequests, 1) << "the parent only: the paired output's link was not followed";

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

    EXPECT_TRUE (from->XsetModifiedState (false));
    EXPECT_FALSE (link->XisModified());
    EXPECT_FALSE (from->XsetModifiedState (false)) << "nothing changed";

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

    from->setPointCounts (0, 1);
    from->XremoveAllLinks();

    EXPECT_FALSE (from->XgetOutputPoint (0)->isConnected());
    EXPECT_EQ (to->XgetInputPoint (0)->getInputLink(), nullptr);
    EXPECT_TRUE (from->XgetOutputPoint (1)->isConnected()) << "beyond the declared count";

    to->XremoveAllLinks();
    EXPECT_FALSE (from->XgetOutputPoint (1)->isConnected()) << "removed from the other end";
}

TEST (ConnectivityComponent, TheOwnerReachesEveryPointAndLink)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (0, 1);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);
    XFakeLinkedContainer other;

    from->XsetOwnerComponent (&other);

    // Visible through what the stored owner decides: the container links look in.
    XLogCapture log;
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), nullptr);
    EXPECT_EQ (log.getMessages().size(), 1);

    from->XsetOwnerComponent (&fixture.container);
    EXPECT_EQ (link->XreObtainSourceDestintaionIOObject(), from->XgetOutputPoint (0));
}

TEST (ConnectivityComponent, TheLoopCheckFollowsOutputLinksAndAsksInputsComponents)
{
    XLinkFixture fixture;
    auto* from = fixture.addComponent (1, 2);
    auto* to = fixture.addComponent (1, 0);
    auto* link = XLinkFixture::connect (*from, 0, *to, 0);

    EXPECT_FALSE (from->XgetOutputPoint (0)->XisLoopFree (to, 1, 1000)) << "reaches the start";
    EXPECT_TRUE (from->XgetOutputPoint (0)->XisLoopFree (from, 1, 1000));
    EXPECT_TRUE (from->XgetOutputPoint (1)->XisLoopFree (to, 1, 1000)) << "no links";
    EXPECT_FALSE (to->XgetInputPoint (0)->XisLoopFree (to, 1, 1000)) << "an input asks its own component";
    EXPECT_FALSE (link->XisLoopFree (to, 1, 1000));

    auto loose = createObjectAs<XLink> (XIO::plainLinkTypeID);
    EXPECT_TRUE (loose->XisLoopFree (to, 1, 1000)) << "no destination";
    EXPECT_TRUE (from->XConnectivityComponent::XcheckLoopFree (from, 1, 1000)) << "the base answers true";
}
