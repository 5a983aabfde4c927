/*
 * Checks the small record that keeps an editor's position, size and zoom for a component or
 * container. Records come from the factory by type number, are changed through setters that report
 * whether anything changed, and are then written as an XML element and loaded into a fresh record.
 * Values equal to what an absent attribute would read are left out, so a neutral record saves its
 * type number alone.
 */
#include "model/XComponentEditingAttributes.h"
#include "model/XModelClasses.h"

#include "XComponentTestObjects.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

namespace
{
    // The model classes must be registered before the factory is asked for type 231001, or it has
    // nothing to build the record from.
    std::unique_ptr<XComponentEditingAttributes> makeAttributes()
    {
        XregisterModelClasses();
        return createObjectAs<XComponentEditingAttributes> (231001);
    }

    // Loading goes into a newly made record, so a value that was not saved shows up as its neutral
    // default and not as a leftover.
    std::unique_ptr<XComponentEditingAttributes> reload (const XComponentEditingAttributes& attributes)
    {
        const auto element = juce::parseXML (savedElement (attributes));
        auto loaded = makeAttributes();
        EXPECT_NE (element, nullptr);
        EXPECT_EQ (element->getTagName(), "EDIT_ATTR");
        EXPECT_TRUE (loaded->XloadXMLAttribute (*element));
        return loaded;
    }
}

TEST (ComponentEditingAttributes, TheFactoryBuildsBothRecordsWithTheirNeutralValues)
{
    XregisterModelClasses();
    auto component = createObjectAs<XComponentEditingAttributes> (231000);
    auto container = makeAttributes();

    ASSERT_NE (component, nullptr);
    // 231001 gives the container kind, which is also usable through the component record's type;
    // 231000 asks for the plain one.
    ASSERT_NE (dynamic_cast<XContainerEditingAttributes*> (container.get()), nullptr);
    EXPECT_EQ (savedElement (*container), "\n<EDIT_ATTR DEF_ID=\"231001\">\n</EDIT_ATTR>");
    EXPECT_EQ (container->getScale(), 1.0);
}

TEST (ComponentEditingAttributes, PositiveValuesAndAZoomBelowOneAreSavedAndReadBack)
{
    auto attributes = makeAttributes();
    attributes->XsetPosition (120, 80);
    attributes->XsetSize (640, 480);
    // One half has an exact binary form, so the saved text and the value read back can be compared
    // without a tolerance.
    attributes->XsetScale (0.5);

    EXPECT_EQ (savedElement (*attributes),
               "\n<EDIT_ATTR DEF_ID=\"231001\" X=\"120\" Y=\"80\" WIDTH=\"640\" HEIGHT=\"480\" SCALE=\"0.5\">\n</EDIT_ATTR>");

    const auto loaded = reload (*attributes);
    EXPECT_EQ (loaded->getX(), 120);
    EXPECT_EQ (loaded->getY(), 80);
    EXPECT_EQ (loaded->getWidth(), 640);
    EXPECT_EQ (loaded->getHeight(), 480);
    EXPECT_EQ (loaded->getScale(), 0.5);
}

TEST (ComponentEditingAttributes, ValuesThatAreNotSavedComeBackNeutral)
{
    auto attributes = makeAttributes();
    // Each value here falls outside what is written: position and size must be above zero, and the
    // scale below one. A zoom of 1.5 therefore comes back as 1.0.
    attributes->XsetPosition (-40, 0);
    attributes->XsetSize (0, -3);
    attributes->XsetScale (1.5);

    EXPECT_EQ (savedElement (*attributes), "\n<EDIT_ATTR DEF_ID=\"231001\">\n</EDIT_ATTR>");

    const auto loaded = reload (*attributes);
    EXPECT_EQ (loaded->getX(), 0);
    EXPECT_EQ (loaded->getHeight(), 0);
    EXPECT_EQ (loaded->getScale(), 1.0);
}

TEST (ComponentEditingAttributes, PositionAndSizeReportWhetherTheyChanged)
{
    auto attributes = makeAttributes();

    EXPECT_TRUE (attributes->XsetPosition (10, 20));
    EXPECT_FALSE (attributes->XsetPosition (10, 20));
    // A change in one coordinate is enough to count as a change of position.
    EXPECT_TRUE (attributes->XsetPosition (10, 21));
    EXPECT_TRUE (attributes->XsetSize (300, 200));
    EXPECT_FALSE (attributes->XsetSize (300, 200));
    EXPECT_EQ (attributes->getY(), 21);
}

TEST (ComponentEditingAttributes, ZoomChangesBelowAHundredthAreIgnored)
{
    struct Case
    {
        double stored;
        double requested;
        bool kept;
    };

    // The limit itself counts as a change: 1.0 to 1.005 differs by 0.005 and is dropped, while 1.0
    // to 1.01 is kept. Both directions are covered.
    const Case cases[] =
    {
        { 1.0, 1.005, false }, { 1.0, 0.995, false }, { 1.0, 1.0, false },
        { 1.0, 1.01, true }, { 0.5, 0.49, true }, { 1.0, 0.75, true }, { 2.0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        auto attributes = makeAttributes();
        attributes->XsetScale (c.stored);
        attributes->XsetScale (c.stored);

        EXPECT_EQ (attributes->XsetScale (c.requested), c.kept) << c.stored << " to " << c.requested;
        // A dropped request leaves the old scale exactly as it was, with no partial step towards
        // the new one.
        EXPECT_EQ (attributes->getScale(), c.kept ? c.requested : c.stored) << c.stored << " to " << c.requested;
    }
}

TEST (ComponentEditingAttributes, WritingStopsAtTheFirstRefusal)
{
    auto attributes = makeAttributes();
    attributes->XsetPosition (5, 5);

    // The stream takes two writes and refuses the third. Three attempts in total prove that
    // nothing more was tried after the refusal.
    XRefusingOutputStream stream (2);
    EXPECT_FALSE (attributes->XsaveXML (stream, true, false, false));
    EXPECT_EQ (stream.getAttempts(), 3);
}
