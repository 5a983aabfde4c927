/*
 * Checks how an expandable component's settings survive loading, saving, cloning and resetting,
 * and when changing them notifies listeners. Attribute text goes in through loaded, which
 * initialises a component before it loads it. ownAttributes then saves the component and cuts off
 * the sizable part, so the expected strings cover the expandable settings alone. Several tests
 * feed that saved text back into loaded to show that it reads back to the same state.
 */
#include "model/XDragableComponent.h"

#include "XComponentTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    // The type parameter lets a test build the sizable base or a derived component by the same two
    // steps, construction and then XobjectInitialize.
    template <typename ComponentType = XExpandableComponent>
    std::unique_ptr<ComponentType> makeInitialised()
    {
        auto component = std::make_unique<ComponentType>();
        component->XobjectInitialize();
        return component;
    }

    // A refused load is recorded with EXPECT_TRUE, since the ASSERT macros cannot be used in a
    // function that returns a value. The component is returned all the same and the test goes on.
    template <typename ComponentType = XExpandableComponent>
    std::unique_ptr<ComponentType> loaded (const juce::String& attributes)
    {
        auto component = makeInitialised<ComponentType>();
        EXPECT_TRUE (component->XloadXMLAttribute (*componentElement (attributes))) << attributes;
        return component;
    }

    /** What the expandable part adds to the attributes of the sizable part. */
    juce::String ownAttributes (const XExpandableComponent& component)
    {
        auto sizable = makeInitialised<XSizableComponent>();
        // The qualified call bypasses virtual dispatch and copies the sizable level only. The
        // expandable override would log an invalid object type for this target.
        component.XSizableComponent::XobjectClone (*sizable, true);
        const auto base = savedAttributes (*sizable);
        const auto all = savedAttributes (component);
        // The cut below goes by length alone, so it is meaningful only if the sizable attributes
        // really come first and unchanged.
        EXPECT_TRUE (all.startsWith (base)) << all;
        return all.substring (base.length());
    }

    int countOf (const juce::String& text, const juce::String& part)
    {
        int count = 0;

        // The search resumes one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (int index = text.indexOf (part); index >= 0; index = text.indexOf (index + 1, part))
            ++count;

        return count;
    }

    // The order differs on purpose from the one used for saving, which shows that the written
    // order does not depend on the order of the input.
    constexpr const char* allSettings =
        " MULTI_Y_OFFSET=\"-3\" PER_OUTPUT=\"TRUE\" DYN_NAME_1=\"Right\" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"Left\""
        " CHANNEL_DIRECTION=\"Vertical\" DYN_MAX_OFFSET=\"2\" DYN_INPUT_MAX=\"TRUE\" DYN_OUTPUT_MAX=\"TRUE\""
        " DYN_FREQ_MAX=\"TRUE\" DYN_INPUT_LABEL=\"TRUE\" DYN_OUTPUT_LABEL=\"TRUE\" PER_INPUT=\"TRUE\""
        " PER_FREQUENCY=\"TRUE\" MULTI_X_OFFSET=\"12\"";
}

//==============================================================================
TEST (ExpandableComponent, EverySettingIsWrittenInItsOrderAfterTheSizableAttributesAndReadBack)
{
    auto component = loaded (allSettings);

    const juce::String expected = " DYN_MAX_OFFSET=\"2\" DYN_INPUT_MAX=\"TRUE\" DYN_OUTPUT_MAX=\"TRUE\" DYN_FREQ_MAX=\"TRUE\""
                                  " DYN_INPUT_LABEL=\"TRUE\" DYN_OUTPUT_LABEL=\"TRUE\" HAS_DYN_NAME=\"TRUE\""
                                  " PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\""
                                  " CHANNEL_DIRECTION=\"Vertical\" MULTI_X_OFFSET=\"12\" MULTI_Y_OFFSET=\"-3\""
                                  " DYN_NAME_0=\"Left\" DYN_NAME_1=\"Right\"";
    EXPECT_EQ (ownAttributes (*component), expected);

    EXPECT_EQ (component->getMaximumOffset(), 2);
    EXPECT_TRUE (component->isVertical());
    EXPECT_EQ (component->getCopyOffsetX(), 12);
    EXPECT_EQ (component->getCopyOffsetY(), -3);

    auto reloaded = loaded (ownAttributes (*component));
    EXPECT_EQ (ownAttributes (*reloaded), expected);

    // Initialising again forgets everything.
    component->XobjectInitialize();
    // A freshly initialised component writes nothing of its own, so settings at their defaults are
    // left out of the saved text.
    EXPECT_EQ (ownAttributes (*component), "");
    EXPECT_TRUE (component->getDynamicDisplayNames().isEmpty());
}

TEST (ExpandableComponent, DisplayNamesLoadAs257EntriesAndOnlyTheNonEmptyOnesAreSaved)
{
    // The list holds indices 0 to 256, so DYN_NAME_257 lies one past its end and is ignored.
    auto component = loaded (" HAS_DYN_NAME=\"TRUE\" DYN_NAME_3=\"Three\" DYN_NAME_257=\"Beyond\"");

    const auto& names = component->getDynamicDisplayNames();
    ASSERT_EQ (names.size(), 257);
    EXPECT_EQ (names[3], "Three");
    // Joining without a separator shows that the other 256 entries are empty and that "Beyond" did
    // not land at some other index.
    EXPECT_EQ (names.joinIntoString (""), "Three");

    EXPECT_EQ (ownAttributes (*component), " HAS_DYN_NAME=\"TRUE\" DYN_NAME_3=\"Three\"");
}

TEST (ExpandableComponent, WithoutTheFlagNoDisplayNamesAreRead)
{
    auto component = loaded (" DYN_NAME_0=\"Left\" DYN_NAME_1=\"Right\"");

    EXPECT_FALSE (component->hasDynamicDisplayNames());
    EXPECT_TRUE (component->getDynamicDisplayNames().isEmpty());
    EXPECT_EQ (ownAttributes (*component), "");
}

TEST (ExpandableComponent, OnlyTheFirst257DisplayNamesAreSaved)
{
    auto component = makeInitialised();
    juce::StringArray names;

    // Of N0 to N299, saving keeps N0 to N256 and drops the last 43.
    for (int i = 0; i < 300; ++i)
        names.add ("N" + juce::String (i));

    component->XsetDynamicDisplayNames (&names);
    const auto attributes = ownAttributes (*component);

    EXPECT_EQ (countOf (attributes, " DYN_NAME_"), 257);
    EXPECT_TRUE (attributes.endsWith (" DYN_NAME_256=\"N256\"")) << attributes.getLastCharacters (40);
    EXPECT_EQ (loaded (attributes)->getDynamicDisplayNames(), juce::StringArray (names.begin(), 257));
}

TEST (ExpandableComponent, TheChannelDirectionIsWrittenOnlyWithAPerFlagAndReadOnlyFromItsExactText)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        bool vertical;
        const char* written;
    };

    // Reading and writing follow separate rules. The direction is read without a per flag, but
    // written only when one is set. A flag counts only as "TRUE", so the last case ends up
    // vertical and still writes no direction.
    const Case cases[] =
    {
        { "vertical without a per flag", " CHANNEL_DIRECTION=\"Vertical\"", true, "" },
        { "vertical per input", " PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", true, " CHANNEL_DIRECTION=\"Vertical\"" },
        { "horizontal per frequency", " PER_FREQUENCY=\"TRUE\"", false, " CHANNEL_DIRECTION=\"Horizontal\"" },
        { "lower case", " PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"vertical\"", false, " CHANNEL_DIRECTION=\"Horizontal\"" },
        { "per flag in lower case", " PER_OUTPUT=\"true\" CHANNEL_DIRECTION=\"Vertical\"", true, "" },
    };

    for (const auto& c : cases)
    {
        auto component = loaded (c.attributes);
        const auto attributes = ownAttributes (*component);

        EXPECT_EQ (component->isVertical(), c.vertical) << c.name;
        // This keeps everything from the direction to the end, so it also shows that nothing is
        // written after it. Without a direction the result is empty.
        EXPECT_EQ (attributes.fromFirstOccurrenceOf (" CHANNEL_DIRECTION", true, false), c.written) << c.name;
    }
}

TEST (ExpandableComponent, DisplayNamesWithQuotesAndAnglesRoundTrip)
{
    auto component = makeInitialised();
    // The empty middle name is skipped when saving, yet the third one keeps its index 2 instead of
    // moving up to 1.
    const juce::StringArray names { "Say \"hi\"", "", "a<b & c>" };
    component->XsetDynamicDisplayNames (&names);

    const auto attributes = ownAttributes (*component);
    EXPECT_EQ (attributes, " HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"Say &quot;hi&quot;\" DYN_NAME_2=\"a&lt;b &amp; c&gt;\"");

    const auto reread = loaded (attributes)->getDynamicDisplayNames();
    // Loading fills the list up to 257 entries although three were set, so the names are compared
    // one by one and not as whole lists.
    ASSERT_EQ (reread.size(), 257);
    EXPECT_EQ (reread[0], names[0]);
    EXPECT_EQ (reread[1], "");
    EXPECT_EQ (reread[2], names[2]);
}

TEST (ExpandableComponent, AClonesTakesEverySettingButNotTheExpandedCopyMark)
{
    auto original = loaded (allSettings);
    original->XsetExpandedCopy();
    auto copy = makeInitialised<XDragableComponent>();

    original->XobjectClone (*copy, true);

    EXPECT_EQ (ownAttributes (*copy), ownAttributes (*original));
    EXPECT_EQ (copy->getDynamicDisplayNames(), original->getDynamicDisplayNames());
    EXPECT_FALSE (copy->XisExpandedCopy());

    copy->XsetExpandedCopy();
    copy->XobjectClone (*original, true);
    // The target was marked before this clone and stays marked; above, an unmarked target stayed
    // unmarked. Cloning leaves the target's mark alone.
    EXPECT_TRUE (original->XisExpandedCopy());
}

TEST (ExpandableComponent, CopyingIntoAComponentThatIsNotExpandableIsLoggedAndKeepsItsOwnFields)
{
    XLogCapture log;
    auto original = loaded (" X=\"40\" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"Left\"");
    auto target = makeInitialised<XSizableComponent>();

    original->XobjectClone (*target, true);
    original->XcloneDynamicDisplayNames (*target);

    EXPECT_TRUE (log.hasMessage ("XExpandableComponent::XobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.hasMessage ("XExpandableComponent::XcloneDynamicDisplayNames: Invalid object type!"));
    // The sizable fields still arrive: only the expandable part is turned down for a target of the
    // wrong type.
    EXPECT_EQ (target->getX(), 40);
}

TEST (ExpandableComponent, DisplayNamesAreCopiedAloneAndCleared)
{
    auto original = loaded (" PER_INPUT=\"TRUE\" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"Left\"");
    auto target = loaded (" MULTI_X_OFFSET=\"5\"");

    original->XcloneDynamicDisplayNames (*target);

    EXPECT_TRUE (target->hasDynamicDisplayNames());
    EXPECT_EQ (target->getDynamicDisplayNames(), original->getDynamicDisplayNames());
    // The per flag stays behind and the target's own offset survives, as only the names and their
    // flag are carried over.
    EXPECT_FALSE (target->isPerInput());
    EXPECT_EQ (target->getCopyOffsetX(), 5);

    target->XclearDynamicDisplayNames();
    EXPECT_FALSE (target->hasDynamicDisplayNames());
    EXPECT_TRUE (target->getDynamicDisplayNames().isEmpty());
    EXPECT_EQ (ownAttributes (*target), " MULTI_X_OFFSET=\"5\"");
}

TEST (ExpandableComponent, SettingDisplayNamesPostsAChangeMessageUnlessTheListIsNull)
{
    auto component = loaded (" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"Old\"");
    XChangeCounter changes;
    component->addChangeListener (&changes);

    component->XsetDynamicDisplayNames (nullptr);
    // Change messages are delivered asynchronously, so the queue has to be pumped before the
    // counter means anything.
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);
    // A null list empties the names but leaves the flag set.
    EXPECT_TRUE (component->hasDynamicDisplayNames());
    EXPECT_TRUE (component->getDynamicDisplayNames().isEmpty());

    const juce::StringArray names { "In 1", "In 2" };
    component->XsetDynamicDisplayNames (&names);
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (component->getDynamicDisplayNames(), names);

    // The counter is declared after the component and so is destroyed first. Without this call the
    // component would still hold a pointer to it.
    component->removeChangeListener (&changes);
}

TEST (ExpandableComponent, TheFirstRefusedWriteEndsTheAttributes)
{
    auto component = loaded (allSettings);
    // With -1 the whole save succeeds, so the number of attempts is the number of writes a full
    // save makes.
    XRefusingOutputStream unlimited (-1);
    ASSERT_TRUE (component->XsaveXMLAttribute (unlimited, false, false));
    const auto writes = unlimited.getAttempts();

    for (int accepted = 0; accepted < writes; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (component->XsaveXMLAttribute (stream, false, false)) << accepted;
        // The refused write has to be the last one tried: with 0 accepted there is exactly one
        // attempt. The final round refuses only the very last write, and the save must still
        // report failure.
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted;
    }
}
