/*
 * Checks how a module component builds its input and output points from its definition, the chosen
 * channel counts or, for a user-defined module, counts per point kind. Changing a channel row or
 * calling XreConstructIOPointsFromDefinition rebuilds the lists: points that still match are kept
 * with their links, the others are deleted along with theirs. The tests add or load modules
 * through an XModuleFixture, trigger a rebuild, then compare labels, kinds, group positions, links
 * and saved attributes. Registering a class in place of XSystemComponent has to come before a
 * user-defined module is created, since the registration decides which class is made.
 */
#include "model/XModuleConnectivityComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XModelTestObjects.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int IN = XIO::input;

    /** Tells whether the component it watches has been deleted. */
    class XDeletionWatch : public XComponentDestroyedListener
    {
    public:
        void XcomponentDestroyed (XComponent* component) override  { destroyed.add (component); }

        // Kept for comparing addresses alone; a component listed here is gone by the time a test
        // looks, so the pointers must not be followed.
        juce::Array<XComponent*> destroyed;
    };

    juce::String attributesOf (const XBaseObject& object)
    {
        return savedAttributes (object);
    }
}

//==============================================================================
TEST (ModuleConnectivityComponent, ChannelPointsCarryTheirLabelNumberedWhenTheGroupRepeats)
{
    struct Case
    {
        const char* name;
        int channels;
        juce::StringArray labels;
    };

    // Numbers count from 1 and appear when the group has more than one point: two channels give "L
    // 1" and "L 2", a single one just "L".
    const Case cases[] =
    {
        { "four channels", 4, { "L 1", "L 2", "L 3", "L 4" } },
        { "two channels", 2, { "L 1", "L 2" } },
        { "one channel: the label alone", 1, { "L" } },
        { "no channel", 0, {} },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so that no points are left over from the count before.
        XModuleFixture fixture;
        auto* mixer = fixture.add (TestModules::mixer);
        // Setting the row also rebuilds the points, so no separate rebuild is called.
        ASSERT_TRUE (mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, c.channels)) << c.name;

        EXPECT_EQ (baseLabelsOf (mixer->getInputPoints()), c.labels) << c.name;
        EXPECT_EQ (mixer->getInputCount(), c.labels.size()) << c.name;
        EXPECT_EQ (mixer->getOutputCount(), 0) << c.name;

        for (int i = 0; i < mixer->getInputPoints().size(); ++i)
        {
            auto* point = mixer->XgetInputPoint (i);
            EXPECT_EQ (point->getPointType(), 4) << c.name;
            EXPECT_EQ (point->getDirection(), IN) << c.name;
            // The point number and the index within the group agree here because this module has
            // one group. They part as soon as other points come first, as in the router.
            EXPECT_EQ (point->getNumber(), i) << c.name;
            EXPECT_EQ (point->getGroupType(), 1) << c.name;
            EXPECT_EQ (point->getGroupIndex(), i) << c.name;
        }
    }
}

TEST (ModuleConnectivityComponent, FewerChannelsKeepTheRemainingPointsWithTheirLinks)
{
    XModuleFixture fixture;
    auto* source = fixture.addSource (4);
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 4);

    // The pointers are noted before the change, so the test can tell a point that was kept from a
    // new one that merely looks the same.
    juce::Array<XIO*> before;
    juce::Array<XLink*> links;

    for (int i = 0; i < 4; ++i)
    {
        before.add (mixer->XgetInputPoint (i));
        links.add (XModuleFixture::connect (*source, i, *mixer, i));
        ASSERT_NE (links.getLast(), nullptr);
    }

    // Going from 4 to 2 must cut the list at its end: channels 1 and 2 keep their points and
    // links, 3 and 4 lose both.
    EXPECT_TRUE (mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2));

    ASSERT_EQ (mixer->getInputPoints().size(), 2);
    EXPECT_EQ (mixer->getInputCount(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (mixer->XgetInputPoint (i), before[i]) << "channel " << i + 1 << " stays";
        EXPECT_EQ (mixer->XgetInputPoint (i)->getInputLink(), links[i]);
        EXPECT_EQ (source->XgetOutputPoint (i)->getOutputLinks()[0], links[i]);
    }

    for (int i = 2; i < 4; ++i)
    {
        // The removed links must also leave the source's outputs, or those would hold pointers to
        // deleted links. The entries of links from 2 upwards are not looked at again for the same
        // reason.
        EXPECT_TRUE (source->XgetOutputPoint (i)->getOutputLinks().isEmpty()) << "channel " << i + 1 << "'s link goes";
        EXPECT_FALSE (source->XgetOutputPoint (i)->isConnected());
    }

    EXPECT_TRUE (mixer->XisModified());
}

TEST (ModuleConnectivityComponent, APointOfAnotherKindIsReplacedNotMoved)
{
    XModuleFixture fixture;
    auto* source = fixture.addSource (2);

    // A logic input where the definition wants an audio one, and an audio input after it.
    auto* mixer = fixture.load (TestModules::mixer,
                                "<COMPONENT CH_OFFSET_DONE=\"TRUE\" NUM_IN=\"1\">"
                                "<SL_IN DEF_ID=\"280005\"/><SA_IN DEF_ID=\"280004\" NU=\"1\"/></COMPONENT>");
    // Loading has kept both saved points although NUM_IN asks for one, so the mismatch is still
    // there for the rebuild below to settle.
    ASSERT_EQ (mixer->getInputCount(), 2);
    auto* logic = mixer->XgetInputPoint (0);
    XDeletionWatch watch;
    logic->XaddComponentDestroyedListener (&watch);
    // Both points are linked, so the checks can show what happens to the links of the wrong point
    // and of the one after it.
    ASSERT_NE (XModuleFixture::connect (*source, 0, *mixer, 0), nullptr);
    ASSERT_NE (XModuleFixture::connect (*source, 1, *mixer, 1), nullptr);

    // Existing points are compared with the definition place by place, and reuse ends at the first
    // that differs. The logic point at place 0 does not fit, so the audio point at place 1 is not
    // moved up; both go and a new point is made.
    EXPECT_TRUE (mixer->XreConstructIOPointsFromDefinition());

    ASSERT_EQ (mixer->getInputPoints().size(), 1);
    EXPECT_EQ (watch.destroyed, juce::Array<XComponent*> ({ logic }));
    EXPECT_EQ (mixer->XgetInputPoint (0)->getPointType(), 4);
    EXPECT_EQ (mixer->XgetInputPoint (0)->getBaseLabel(), "L");
    EXPECT_FALSE (mixer->XgetInputPoint (0)->isConnected()) << "a new point";
    EXPECT_TRUE (source->XgetOutputPoint (0)->getOutputLinks().isEmpty());
    EXPECT_TRUE (source->XgetOutputPoint (1)->getOutputLinks().isEmpty()) << "the matching point further down went too";
}

TEST (ModuleConnectivityComponent, FixedGroupsFrameTheChannelGroupsAndSetTheOffsets)
{
    XModuleFixture fixture;
    auto* router = fixture.add (TestModules::router);

    // Adding the module takes the channel counts from the definition but leaves the points to the
    // rebuild.
    EXPECT_EQ (router->getInputChannels(), 2) << "the first allowed count";
    EXPECT_EQ (router->getOutputChannels(), 3);
    EXPECT_TRUE (router->getInputPoints().isEmpty()) << "initialisation builds no points";
    EXPECT_FALSE (router->areChannelOffsetsDone());

    EXPECT_TRUE (router->XreConstructIOPointsFromDefinition());

    // Points of the fixed groups stand before and after the channel groups and carry no number,
    // while the channels between them count from 1.
    EXPECT_EQ (baseLabelsOf (router->getInputPoints()), juce::StringArray ({ "Gate", "In 1", "In 2" }));
    EXPECT_EQ (baseLabelsOf (router->getOutputPoints()), juce::StringArray ({ "Mon", "Ch 1", "Ch 2", "Ch 3", "Tail" }));
    EXPECT_EQ (router->XgetInputPoint (0)->getPointType(), 5);
    EXPECT_EQ (router->XgetOutputPoint (4)->getPointType(), 5);
    // "Ch 3" is output 3 of the list but third in its group, hence index 2 counted from 0. "Tail"
    // opens the next group and starts again at 0.
    EXPECT_EQ (router->XgetOutputPoint (3)->getGroupType(), 2);
    EXPECT_EQ (router->XgetOutputPoint (3)->getGroupIndex(), 2);
    EXPECT_EQ (router->XgetOutputPoint (4)->getGroupType(), 3);
    EXPECT_EQ (router->XgetOutputPoint (4)->getGroupIndex(), 0);
    // The offset is the number of points ahead of the channels: "Gate" on the input side and "Mon"
    // on the output side. "Tail" comes after them and does not count.
    EXPECT_EQ (router->getInputOffset(), 1);
    EXPECT_EQ (router->getOutputOffset(), 1);
    EXPECT_TRUE (router->areChannelOffsetsDone());

    // The IO counts cover all points and the others the channels alone: 1 + 2 = 3 inputs against
    // NUM_IN 2, and 1 + 3 + 1 = 5 outputs against NUM_OUT 3.
    EXPECT_EQ (attributesOf (*router).fromFirstOccurrenceOf (" NUM_IN_IO", true, false),
               " NUM_IN_IO=\"3\" NUM_OUT_IO=\"5\" CH_OFFSET_DONE=\"TRUE\" IN_OFFSET=\"1\" OUT_OFFSET=\"1\""
               " NUM_IN=\"2\" NUM_OUT=\"3\"");
}

TEST (ModuleConnectivityComponent, ChannelCountsOfZeroAreNotWrittenAndReadBackAsZero)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);
    mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 0);

    const auto saved = attributesOf (*mixer);
    // This search also matches NUM_IN_IO, so it shows that the count of points is left out at zero
    // too.
    EXPECT_FALSE (saved.contains ("NUM_IN")) << saved;
    EXPECT_FALSE (saved.contains ("NUM_OUT")) << saved;

    // As zero is not written, a missing count has to read as zero. Falling back on the
    // definition's first choice would give a module saved without channels some points after
    // loading.
    auto* loaded = fixture.load (TestModules::mixer, "<COMPONENT " + saved + "/>");
    EXPECT_EQ (loaded->getInputChannels(), 0) << "not the definition's first choice";
    EXPECT_EQ (loaded->getOutputChannels(), 0);
}

TEST (ModuleConnectivityComponent, AUserDefinedModuleTakesItsPointsFromTheUserCounts)
{
    XModuleFixture fixture;

    // Loaded before the other class is registered, so this is an ordinary module: it skips U_IN_18
    // and builds its one point from NUM_IN.
    auto* plain = fixture.load (TestModules::mixer, "<COMPONENT U_IN_18=\"3\" NUM_IN=\"1\"/>");
    EXPECT_EQ (plain->getUserInputCount (18), 0) << "only a user-defined module reads them";
    EXPECT_EQ (baseLabelsOf (plain->getInputPoints()), juce::StringArray ({ "L" }));

    // While this object lives, the name XSystemComponent creates the user-defined test module.
    XScopedClassRegistration userDefined { "XSystemComponent", makePlainCreator<XTestUserDefinedModule>() };

    auto* module = fixture.load<XTestUserDefinedModule> (TestModules::mixer,
                                                         "<COMPONENT U_IN_18=\"3\" U_IN_2=\"5\" NUM_IN=\"4\"/>");

    // The three points come from U_IN_18. NUM_IN asks for four and is not used, and kind 2 is not
    // one that users may choose, so its count of 5 adds nothing.
    ASSERT_EQ (module->getInputPoints().size(), 3) << "rebuilt at the end of loading";
    EXPECT_EQ (module->getOutputPoints().size(), 0);

    for (auto* point : module->getInputPoints())
    {
        // Points made from user counts have no definition group behind them, so they carry no base
        // label and group type 0.
        EXPECT_EQ (point->getPointType(), 18);
        EXPECT_EQ (point->getDirection(), IN);
        EXPECT_EQ (point->getBaseLabel(), "");
        EXPECT_EQ (point->getGroupType(), 0);
    }

    EXPECT_EQ (module->getUserInputCount (2), 0) << "not a user kind";

    const auto saved = attributesOf (*module);
    EXPECT_TRUE (saved.contains (" U_IN_18=\"3\"")) << saved;
    // The refused kind is not written back either, so it disappears from the data once the module
    // has been loaded and saved.
    EXPECT_FALSE (saved.contains ("U_IN_2")) << saved;
    EXPECT_FALSE (saved.contains ("U_OUT")) << saved;
}

TEST (ModuleConnectivityComponent, AUserDefinedModuleKeepsItsUserKindsInTheirOrder)
{
    XModuleFixture fixture;
    XScopedClassRegistration userDefined { "XSystemComponent", makePlainCreator<XTestUserDefinedModule>() };
    auto* module = fixture.add<XTestUserDefinedModule> (TestModules::mixer);

    // Kind 18 is set before kind 0 on purpose: the points must come out in the order of the kinds
    // and not in the order of these calls.
    module->setUserInputCount (18, 1);
    module->setUserOutputCount (18, 2);
    module->setUserInputCount (4, 1);   // not a user kind: never placed
    module->setUserOutputCount (0, 1);
    // The rebuild creates a point of kind 0, so a class for it has to be registered before that
    // call.
    XScopedClassRegistration localAudio { "XLocalAudioIO", makePlainCreator<XKindPoint<0>>() };
    EXPECT_TRUE (module->XreConstructIOPointsFromDefinition());

    juce::Array<int> inputKinds, outputKinds;

    for (auto* point : module->getInputPoints())
        inputKinds.add (point->getPointType());

    for (auto* point : module->getOutputPoints())
        outputKinds.add (point->getPointType());

    EXPECT_EQ (inputKinds, juce::Array<int> ({ 18 }));
    EXPECT_EQ (outputKinds, juce::Array<int> ({ 0, 18, 18 }));
    // Attributes go kind by kind with inputs before outputs: kind 0 has outputs alone, then 18 has
    // both. The count given for kind 4 is not saved.
    EXPECT_TRUE (attributesOf (*module).endsWith (" U_OUT_0=\"1\" U_IN_18=\"1\" U_OUT_18=\"2\"")) << attributesOf (*module);
}

TEST (ModuleConnectivityComponent, WithoutADefinitionThereAreNoPoints)
{
    XModuleFixture fixture;
    auto* module = fixture.add (TestModules::undefined);
    EXPECT_EQ (module->getInputChannels(), 0);

    XLogCapture log;
    // Without a definition there is nothing to build from, so the rebuild returns false, logs the
    // reason and leaves the list empty.
    EXPECT_FALSE (module->XreConstructIOPointsFromDefinition());
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                           "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: no defintion found!"));
    EXPECT_TRUE (module->getInputPoints().isEmpty());
}

// A file or a property can ask for any number of channels: each list takes
// 256 points, quickly, and says what it left out.
TEST (ModuleConnectivityComponent, RebuildsPlaceAtMost256PointsPerListAndLogTheRest)
{
    XModuleFixture fixture;
    auto* mixer = fixture.add (TestModules::mixer);

    {
        XLogCapture log;
        // 256 of the 2000000000 points are placed, which leaves the 1999999744 named in the
        // message. The limit has to cut the work itself short and not just trim the finished list,
        // or this call would take far too long.
        EXPECT_TRUE (mixer->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2000000000));
        EXPECT_EQ (mixer->getInputPoints().size(), 256);
        EXPECT_EQ (mixer->getInputCount(), 256);
        EXPECT_EQ (mixer->XgetInputPoint (255)->getBaseLabel(), "L 256");
        EXPECT_TRUE (loggedAt (log, XUtility::XlogError,
                               "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: A component takes at"
                               " most 256 points of each direction. Left out:1999999744"));
    }

    XScopedClassRegistration userDefined { "XSystemComponent", makePlainCreator<XTestUserDefinedModule>() };
    // The capture starts before loading, because the rebuild that logs the message runs as part of
    // it.
    XLogCapture log;
    auto* module = fixture.load<XTestUserDefinedModule> (TestModules::mixer,
                                                         "<COMPONENT U_IN_18=\"2147483647\" U_OUT_18=\"300\"/>");
    EXPECT_EQ (module->getInputPoints().size(), 256);
    EXPECT_EQ (module->getOutputPoints().size(), 256);
    // One total covers both lists: 2147483647 - 256 = 2147483391 inputs and 300 - 256 = 44 outputs
    // make 2147483435. The two requests added up before taking off the limit would no longer fit
    // in a 32-bit int.
    EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains ("Left out:2147483435"));
}

TEST (ModuleConnectivityComponent, TheChannelRowsOfferTheDefinitionsChoices)
{
    XModuleFixture fixture;
    auto* router = fixture.add (TestModules::router);
    XObjectPropertyTable table;

    EXPECT_TRUE (router->XfillPropertyList (table, true, true));

    auto* inputs = table.XgetEntry (XModuleConnectivityComponent::inputChannelsRow);
    auto* outputs = table.XgetEntry (XModuleConnectivityComponent::outputChannelsRow);
    EXPECT_EQ ((int) inputs->XgetValue(), 2);
    // The choices come from the definition, which allows a single input count here, so the list
    // has one entry whose text and value agree.
    EXPECT_EQ (inputs->XgetChoiceTexts(), juce::StringArray ({ "2" }));
    EXPECT_EQ (inputs->XgetChoiceValues(), juce::Array<int> ({ 2 }));
    EXPECT_EQ ((int) outputs->XgetValue(), 3);
    EXPECT_FALSE (inputs->XisReadOnly());
    EXPECT_TRUE (table.XgetEntry (1)->XhasValue()) << "the named rows come first";

    // The same rows filled with the last argument false must be read-only.
    XObjectPropertyTable readOnly;
    router->XfillPropertyList (readOnly, true, false);
    EXPECT_TRUE (readOnly.XgetEntry (XModuleConnectivityComponent::inputChannelsRow)->XisReadOnly());

    XScopedClassRegistration userDefined { "XSystemComponent", makePlainCreator<XTestUserDefinedModule>() };
    auto* module = fixture.add<XTestUserDefinedModule> (TestModules::mixer);
    XObjectPropertyTable userTable;
    module->XfillPropertyList (userTable, true, true);
    // A user-defined module takes its points from the counts per kind, so the channel rows have
    // nothing to show.
    EXPECT_FALSE (userTable.XgetEntry (XModuleConnectivityComponent::inputChannelsRow)->XhasValue());

    EXPECT_FALSE (router->XsetPropertyValue (12, 1)) << "not a channel row";
}

TEST (ModuleConnectivityComponent, ACloneBuildsPointsOfItsOwnAndTakesOverTheirSettings)
{
    XModuleFixture fixture;
    auto* router = fixture.add (TestModules::router);
    // One output channel makes the output list "Mon", "Ch", "Tail". Setting the row has also built
    // the inputs, so input 1 used below is "In 1".
    router->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, 1);
    // These labels differ from the base labels that a rebuild would produce, so finding them in
    // the copy shows that they were carried over.
    router->XgetInputPoint (1)->xsetLabel ("Vocal");
    router->XgetOutputPoint (0)->xsetLabel ("Monitor");

    // The copy starts without points; the clone has to build them before it can pass on their
    // settings.
    auto copy = createObjectAs<XTestModule> (TestModules::router, &fixture.links.container);
    router->XobjectClone (*copy, false);

    EXPECT_EQ (copy->getOutputChannels(), 1);
    ASSERT_EQ (copy->getInputPoints().size(), 3);
    ASSERT_EQ (copy->getOutputPoints().size(), 3);
    EXPECT_EQ (copy->getInputCount(), 3);

    for (int i = 0; i < 3; ++i)
    {
        // Sharing points would give them two owners, so each must be a different object with the
        // copy as its parent.
        EXPECT_NE (copy->XgetInputPoint (i), router->XgetInputPoint (i)) << "points of its own";
        EXPECT_EQ (copy->XgetInputPoint (i)->XgetParentObject(), copy.get());
    }

    EXPECT_EQ (copy->XgetInputPoint (1)->getLabel(), "Vocal");
    EXPECT_EQ (copy->XgetOutputPoint (0)->getLabel(), "Monitor");
    EXPECT_EQ (baseLabelsOf (copy->getOutputPoints()), juce::StringArray ({ "Mon", "Ch", "Tail" }));
    EXPECT_TRUE (copy->areChannelOffsetsDone());

    XLogCapture log;
    XTestConnectable other;
    // The target can be joined but is not a module. The module part is refused with an error,
    // while the part both types share, such as the name, is still copied.
    router->XobjectClone (other, false);
    EXPECT_TRUE (loggedAt (log, XUtility::XlogError, "XModuleConnectivityComponent::XobjectClone: Invalid object type!"));
    EXPECT_EQ (other.XgetName(), router->XgetName()) << "the connectivity copy still runs";
}

TEST (ModuleConnectivityComponent, AUserDefinedCloneGetsTheUserCounts)
{
    XModuleFixture fixture;
    XScopedClassRegistration userDefined { "XSystemComponent", makePlainCreator<XTestUserDefinedModule>() };
    auto* module = fixture.add<XTestUserDefinedModule> (TestModules::mixer);
    module->setUserInputCount (18, 2);
    module->XreConstructIOPointsFromDefinition();

    auto copy = createObjectAs<XTestUserDefinedModule> (TestModules::mixer, &fixture.links.container);
    // The copy's points follow from its own user counts, so these have to be taken over for it to
    // end up with two inputs as well.
    module->XobjectClone (*copy, false);

    EXPECT_EQ (copy->getUserInputCount (18), 2);
    EXPECT_EQ (copy->getInputPoints().size(), 2);
}
