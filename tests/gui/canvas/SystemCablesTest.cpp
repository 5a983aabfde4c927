/*
 * Draws system cables between modules with one pin each and checks the label and colour that the
 * canvas shows. The helpers build on one another: moduleWith puts a model into the project and
 * shows it, cableOf connects two of these, and setCable writes to the link model and then
 * refreshes the cable from it. That order matters, because the checks look at the cable after the
 * refresh. Colours are compared both as the stored stroke fill and as a pixel of a canvas
 * snapshot.
 */
#include "PinTestObjects.h"
#include "XLogCapture.h"

#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/canvas/XGUISystemLink.h"

namespace
{
    class GUISystemCables : public XPinFixture
    {
    protected:
        GUISystemCables()           { XGUIStyle::XbuildSharedResources(); }
        ~GUISystemCables() override { XGUIStyle::XreleaseSharedResources(); }

        XGUIConnectivityComponent* moduleWith (int pointType, int direction, juce::Point<int> at)
        {
            auto created = createObjectAs<XWalkingModule> (moduleTypeID, project.get());
            // The plain pointer is taken before the move, because the project owns the model from
            // the next line on and created is then empty.
            auto* model = created.get();
            project->XaddChild (std::move (created));
            model->addPoint (pointType, direction);
            model->setPosition (at.x, at.y);
            model->setSize (100, 60);
            project->XclearUndoBuffer();
            return show (*model);
        }

        /** A straight cable of the kind between two modules at one height. */
        XGUISystemLink* cableOf (int pointType, int sourceX = 20)
        {
            // Both modules sit at y 40 with a single point each, so the two ends are level. The
            // cast gives null if connect yields another kind of cable, which callers assert on
            // before use.
            auto* from = moduleWith (pointType, XIO::output, { sourceX, 40 });
            auto* to = moduleWith (pointType, XIO::input, { 400, 40 });
            return dynamic_cast<XGUISystemLink*> (connect (*from, 0, *to, 0));
        }

        // Only for cables whose data model is an XSystemLink: the cast result is dereferenced
        // without a test.
        static XSystemLink& linkOf (XGUILink& cable)      { return *dynamic_cast<XSystemLink*> (cable.XgetDataModel()); }

        static void setCable (XGUILink& cable, const juce::String& id, const juce::String& type)
        {
            linkOf (cable).XsetPropertyValue (XSystemLink::cableIDRow, id);
            linkOf (cable).XsetPropertyValue (XSystemLink::cableTypeRow, type);
            cable.XrefreshFromDataModel();
        }

        /** The colour the canvas shows halfway along a straight cable (the most opaque pixel by its line). */
        juce::Colour shownColourOf (XGUILink& cable)
        {
            const auto image = snapshot();
            const int x = (cable.getSourceAnchor().x + cable.getDestAnchor().x) / 2, y = cable.getSourceAnchor().y;
            auto best = image.getPixelAt (x, y - 1);

            // The line may cover the row above, at or below the anchor only partly, so three rows
            // are compared. The strict comparison keeps the upper row on a tie.
            for (int dy : { 0, 1 })
                if (image.getPixelAt (x, y + dy).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y + dy);

            return best;
        }

        static bool sameHue (juce::Colour a, juce::Colour b)
        {
            // Each colour channel may be off by 6, while opacity only has to exceed 40, so a
            // softened edge pixel still matches. Yellow and orange stay apart, since their green
            // values are 255 and 165.
            auto close = [] (int x, int y) { return std::abs (x - y) <= 6; };
            return a.getAlpha() > 40 && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
                   && close (a.getBlue(), b.getBlue());
        }
    };
}

//==============================================================================
TEST_F (GUISystemCables, TheLabelShowsTypeAndIdentifierRightOfTheStart)
{
    struct Case { const char* id; const char* type; const char* text; };

    // The case with neither text comes last, so a label that is already on the canvas has to
    // disappear.
    const Case cases[] {
        { "12", "", "ID:12" },
        { "12", "CAT5", "CAT5 ID:12" },
        { "", "CAT5", "CAT5" },
        { "", "", nullptr },
    };

    auto* cable = cableOf (XSystemAudioIO::typeID);
    ASSERT_NE (cable, nullptr);
    const auto start = cable->getSourceAnchor();

    for (const auto& c : cases)
    {
        setCable (*cable, c.id, c.type);
        // Fetched again after each change, because the label can come and go with the text.
        auto* label = cable->getLabel();

        if (c.text == nullptr)
        {
            EXPECT_EQ (label, nullptr);
            EXPECT_EQ (cable->getLabelText(), "");
            continue;
        }

        ASSERT_NE (label, nullptr) << c.text;
        EXPECT_EQ (label->getText(), c.text);
        EXPECT_EQ (label->getParentComponent(), &editor.canvas) << c.text;
        // The width is 5 pixels per character plus 8: "ID:12" has 5 characters and gives 33, "CAT5
        // ID:12" has 10 and gives 58. The left edge is 3 pixels right of the start.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (start.x + 3, start.y, 5 * (int) strlen (c.text) + 8, 9))
            << c.text;
    }
}

TEST_F (GUISystemCables, AFirstBendLeftOfTheStartPutsTheLabelLeftOfItClampedAtZero)
{
    struct Case { int sourceX; const char* type; };

    for (const auto& c : { Case { 200, "CAT5" }, Case { 20, "CAT5-SHIELDED-OUTDOOR" } })
    {
        auto* cable = cableOf (XSystemAudioIO::typeID, c.sourceX);
        ASSERT_NE (cable, nullptr);
        const auto start = cable->getSourceAnchor();

        auto& link = linkOf (*cable);
        link.XsetPathStyle (2);
        // Both bends lie 20 pixels left of the start, so the cable first runs leftwards, which is
        // what moves the label to that side.
        link.setBendPoint (0, { start.x - 20, start.y });
        link.setBendPoint (1, { start.x - 20, cable->getDestAnchor().y });
        setCable (*cable, "12", c.type);

        // The 6 extra characters are " ID:12". "CAT5" gives 10 characters and 58 pixels; the long
        // type gives 27 characters and 143 pixels, so with the gap of 3 it needs a start at x 146
        // or more to avoid the clamp.
        const int width = 5 * (juce::String (c.type).length() + 6) + 8;
        ASSERT_NE (cable->getLabel(), nullptr);
        EXPECT_EQ (cable->getLabel()->getBounds(), juce::Rectangle<int> (juce::jmax (0, start.x - width - 3), start.y, width, 9))
            << c.type;
        EXPECT_EQ (cable->getLabel()->getX() == 0, c.sourceX == 20) << c.type;

        // The link is removed before the next case connects its own pair of modules; cable is not
        // used after this.
        cable->XdeleteDataModelLink();
    }
}

TEST_F (GUISystemCables, TheCableTakesItsNamedColourOrItsKindsAndShowsSelectionAndLoops)
{
    const juce::Colour local (0xFF2020A0), network (0xFF202020);

    struct Case { int pointType; const char* colourName; juce::Colour expected; };

    const Case cases[] {
        { XSystemAudioIO::typeID, "", local },
        { XSystemAudioIO::typeID, "yellow", juce::Colours::yellow },
        { XSystemNetworkAudioIO::typeID, "", network },
        { XSystemNetworkControlIO::typeID, "yellow", juce::Colours::yellow },
    };

    for (const auto& c : cases)
    {
        auto* cable = cableOf (c.pointType);
        ASSERT_NE (cable, nullptr) << c.pointType;

        linkOf (*cable).XsetPropertyValue (XSystemLink::cableColourRow, c.colourName);
        cable->XrefreshFromDataModel();
        EXPECT_EQ (cable->getStrokeFill().colour, c.expected) << c.pointType << " " << c.colourName;
        EXPECT_TRUE (sameHue (shownColourOf (*cable), c.expected)) << c.pointType << " " << c.colourName;

        // Selection and loop highlight must each cover the cable's own colour, named or not, and
        // give it back when switched off. The stroke fill is compared again after each to show
        // that nothing was lost.
        cable->XsetSelected (true);
        EXPECT_TRUE (sameHue (shownColourOf (*cable), juce::Colours::orange)) << c.pointType;
        cable->XsetSelected (false);
        EXPECT_EQ (cable->getStrokeFill().colour, c.expected) << c.pointType;

        cable->XsetLoopHighlight (true);
        EXPECT_TRUE (sameHue (shownColourOf (*cable), juce::Colours::red)) << c.pointType;
        cable->XsetLoopHighlight (false);
        EXPECT_EQ (cable->getStrokeFill().colour, c.expected) << c.pointType;

        cable->XdeleteDataModelLink();
    }

    // Back to the kind's colour once the name is emptied.
    auto* cable = cableOf (XSystemAudioIO::typeID);
    // Yellow is applied first, because a new cable already has its kind's colour and emptying the
    // name would prove nothing.
    linkOf (*cable).XsetPropertyValue (XSystemLink::cableColourRow, "yellow");
    cable->XrefreshFromDataModel();
    linkOf (*cable).XsetPropertyValue (XSystemLink::cableColourRow, "");
    cable->XrefreshFromDataModel();
    EXPECT_EQ (cable->getStrokeFill().colour, local);
}

TEST_F (GUISystemCables, ACableWithoutEditorLogsThatItCannotShowItsLabel)
{
    auto created = XBaseObject::XcreateObject (XSystemAudioLink::typeID, nullptr);
    auto link = std::unique_ptr<XSystemLink> (dynamic_cast<XSystemLink*> (created.release()));
    ASSERT_NE (link, nullptr);
    // An identifier gives the cable a text to show, so the label is missing for want of a
    // container and not for want of text.
    link->XsetPropertyValue (XSystemLink::cableIDRow, "7");

    // The link is declared before the cable and so outlives it. The cable gets no parent, which
    // leaves it without a canvas for its label.
    XGUISystemLink cable (link.get());
    cable.XobjectInitialize();
    // Capturing starts after the initialisation, so the expected message has to come from the two
    // calls below.
    XLogCapture log;
    cable.XobtainDataFromModel();
    cable.XupdatePathPosition();

    EXPECT_EQ (cable.getLabel(), nullptr);
    EXPECT_TRUE (log.hasMessage ("XGUISystemLink->xupdateCableLabel : Null container to show label"));
}
