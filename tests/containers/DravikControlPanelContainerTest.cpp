/*
 * Checks how the panel changes, saves and shows its background colour and image, and whom it tells
 * about it. loadRackPanel gives each test a freshly loaded, unmodified panel; the tests then set
 * property rows and read the result from the getters, the saved attributes or the property table.
 * BackgroundJournal writes each notification it hears into a shared list, which shows the order of
 * the listeners too.
 */
#include "containers/XDravikControlPanelContainer.h"
#include "model/XObjectPropertyTable.h"

#include "XContainerTestObjects.h"

namespace
{
    /** Records the background changes it is told about, and in which order. */
    class BackgroundJournal : public XContainerListener
    {
    public:
        // The journal is kept by reference, so it has to outlive the listener; sharing one list is
        // what records the order between two of them.
        BackgroundJournal (juce::StringArray& journalToUse, juce::String nameToUse)
            : journal (journalToUse), name (std::move (nameToUse)) {}

        void XchildAdded (XBaseObject*) override {}
        void XchildRemoved (XBaseObject*) override {}
        void XcontainerSizeChanged (int, int) override {}
        void XbulkChangeBegin() override {}
        void XbulkChangeEnd() override {}
        void XcontainerDeleted (XBaseContainer&) override {}

        void XbackgroundChanged (const juce::String& colour, const juce::String& imageName) override
        {
            journal.add (name + ": " + colour + " / " + imageName);
        }

    private:
        juce::StringArray& journal;
        juce::String name;
    };

    std::unique_ptr<XDravikControlPanelContainer> loadRackPanel (PanelFixture& fixture, const juce::String& attributes)
    {
        auto panel = fixture.makePanel<XDravikControlPanelContainer> (PanelTypes::dravikPanel);
        // The attributes are appended straight to the tag name, so a text that is not empty has to
        // start with a space.
        auto element = juce::parseXML ("<DRAVIK_PANEL" + attributes + "/>");
        EXPECT_TRUE (panel->XloadXML (*element));
        // Loading must not count as a change, so that a later modified mark can only come from the
        // step under test.
        panel->XsetModifiedState (false);
        return panel;
    }

    // The length of 9 leaves out the terminating zero, so the block holds just the characters.
    const juce::MemoryBlock oldImage ("old image", 9);
    // Has to stay below oldImage, because constants of one file are initialised in the order they
    // are written and this one encodes that block.
    const juce::String oldImageAttributes = " BG_COLOR=\"red\" BG_IMAGE=\"old.png\" BG_IMAGE_DATA=\""
                                          + oldImage.toBase64Encoding() + "\"";
}

TEST (DravikControlPanelContainer, ChangesTheBackgroundThroughItsRowsAndTellsTheListeners)
{
    struct Case
    {
        const char* name;
        int row;
        juce::String value;
        juce::String colour;
        juce::String imageName;
        bool pending;
        bool oldDataKept;
        juce::String heard;
    };

    const Case cases[] =
    {
        { "DEFAULT means no colour", 153, "DEFAULT", "", "old.png", false, true, " / old.png" },
        { "a colour", 153, "blue", "blue", "old.png", false, true, "blue / old.png" },
        { "a new image name waits for loading", 154, "new.png", "red", "new.png", true, true, "red / new.png" },
        { "no image name drops the image", 154, "", "red", "", false, false, "red / " },
    };

    PanelFixture fixture;

    for (const auto& c : cases)
    {
        auto panel = loadRackPanel (fixture, oldImageAttributes);
        juce::StringArray journal;
        BackgroundJournal first (journal, "first"), second (journal, "second");
        panel->XaddContainerListener (&first);
        panel->XaddContainerListener (&second);

        // Proves that the image counts as present at first, so a false answer further down is the
        // effect of the row.
        ASSERT_TRUE (panel->hasBackgroundImage()) << c.name;
        EXPECT_TRUE (panel->XsetPropertyValue (c.row, c.value)) << c.name;

        EXPECT_EQ (panel->getBackgroundColour(), c.colour) << c.name;
        EXPECT_EQ (panel->getBackgroundImageName(), c.imageName) << c.name;
        EXPECT_EQ (panel->isImagePending(), c.pending) << c.name;
        // A new name alone keeps the old bytes until the new image is loaded, but
        // hasBackgroundImage already answers false while it is pending. An empty name drops the
        // bytes at once.
        EXPECT_EQ (panel->getBackgroundImageData() == oldImage, c.oldDataKept) << c.name;
        EXPECT_EQ (panel->hasBackgroundImage(), ! c.pending && c.oldDataKept) << c.name;
        // The listener added last is told first.
        EXPECT_EQ (journal, juce::StringArray ("second: " + c.heard, "first: " + c.heard)) << c.name;
        EXPECT_TRUE (panel->XisModified()) << c.name;

        // The listeners are destroyed before the panel, which was created earlier, so they are
        // taken off its list here.
        panel->XremoveContainerListener (&first);
        panel->XremoveContainerListener (&second);
    }
}

TEST (DravikControlPanelContainer, SavesNoColourAfterDefaultAndNoImageAfterAnEmptyName)
{
    PanelFixture fixture;
    auto panel = loadRackPanel (fixture, oldImageAttributes);
    ASSERT_TRUE (savedAttributes (*panel).contains (" BG_COLOR=\"red\""));
    ASSERT_TRUE (savedAttributes (*panel).contains (" BG_IMAGE_DATA=\""));

    ASSERT_TRUE (panel->XsetPropertyValue (153, "DEFAULT"));
    ASSERT_TRUE (panel->XsetPropertyValue (154, ""));

    const auto saved = savedAttributes (*panel);
    EXPECT_FALSE (saved.contains ("BG_COLOR")) << saved;
    // The shorter name also matches BG_IMAGE_DATA, so this covers both the name and the bytes.
    EXPECT_FALSE (saved.contains ("BG_IMAGE")) << saved;
}

TEST (DravikControlPanelContainer, ShowsItsBackgroundRowsAfterThePanelRows)
{
    PanelFixture fixture;
    auto panel = loadRackPanel (fixture, oldImageAttributes + " PASSWORD=\"pw\"");

    XObjectPropertyTable table;
    ASSERT_TRUE (panel->XfillPropertyList (table, true, false));

    EXPECT_EQ (table.XgetEntry (153)->XgetValue().toString(), "red");
    EXPECT_EQ (table.XgetEntry (154)->XgetValue().toString(), "old.png");
    // The rows are read-only although the second argument is true, because the third one is false.
    EXPECT_TRUE (table.XgetEntry (153)->XisReadOnly());
    EXPECT_TRUE (table.XgetEntry (154)->XisReadOnly());
    EXPECT_TRUE (table.XgetEntry (70)->XhasValue());
}

TEST (DravikControlPanelContainer, LeavesOtherRowsAloneAndTellsNobody)
{
    PanelFixture fixture;
    auto panel = loadRackPanel (fixture, oldImageAttributes);
    juce::StringArray journal;
    BackgroundJournal listener (journal, "only");
    panel->XaddContainerListener (&listener);

    EXPECT_FALSE (panel->XsetPropertyValue (155, "x"));
    // A row of the common panel is accepted, but it does not touch the background, so the listener
    // must hear nothing.
    EXPECT_TRUE (panel->XsetPropertyValue (70, "pw")) << "the common panel's row";
    EXPECT_TRUE (journal.isEmpty());

    panel->XremoveContainerListener (&listener);
}
