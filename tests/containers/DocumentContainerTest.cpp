/*
 * Checks how a document container sizes its page around its children, keeps and saves its title
 * texts, and draws itself as DXF. DocumentFixture registers the classes and makes documents and
 * children, and sizeOf reads the resulting size back. The drawing tests go through draw, which
 * exports into memory and parses the output into entities; ofType and placedTexts then pick out
 * what is compared with fixed coordinates. An addition refits the page, so a test that needs a
 * certain page size sets it after adding its children.
 */
#include "XContainerTestObjects.h"
#include "XDXFEntities.h"
#include "XRefusingOutputStream.h"

#include "model/XObjectPropertyTable.h"

#include <gtest/gtest.h>

namespace
{
    namespace DocumentTypes
    {
        constexpr int component = 70000;    // XSystemComponent
        constexpr int project = 130001;     // XProjectContainer
        constexpr int document = 130005;    // XSchematicContainer
    }

    /** Registers the documents, the project and their children while it lives. */
    struct DocumentFixture
    {
        XScopedClassRegistration components { "XSystemComponent", makePlainCreator<XTestNamed>() };
        XScopedClassRegistration documents { "XSchematicContainer", makePlainCreator<XTestDocument>() };
        XScopedClassRegistration projects { "XProjectContainer", makePlainCreator<XTestProject>() };

        std::unique_ptr<XTestDocument> makeDocument (XBaseObject* parent = nullptr)
        {
            return createObjectAs<XTestDocument> (DocumentTypes::document, parent);
        }

        /** A child with the given box attributes, added to the document. */
        XTestNamed* addChild (XDocumentContainer& document, const juce::String& box)
        {
            auto child = createObjectAs<XTestNamed> (DocumentTypes::component, &document);
            // The box is loaded before the child is handed over, so that the fit made by the
            // addition already sees its position and size.
            EXPECT_TRUE (child->XloadXMLAttribute (*componentElement (box)));
            // Taken before the move, which gives the child away; tests use this pointer to remove
            // the child again.
            auto* added = child.get();
            document.XaddChild (std::move (child));
            return added;
        }
    };

    juce::Point<int> sizeOf (const XBaseContainer& container)
    {
        return { container.XgetContainerWidth(), container.XgetContainerHeight() };
    }

    // A failed export is reported here, and whatever was written up to then is still parsed and
    // returned.
    std::vector<XDXFEntity> draw (XBaseObject& object, juce::Point<int> origin)
    {
        juce::MemoryOutputStream dxf;
        int handles = 1000;
        EXPECT_TRUE (object.XexportDXF (dxf, origin, { 0, 0 }, handles));
        return readDXFEntities (dxf.toString());
    }

    // Keeps the order of the drawing and returns copies, so a result can be indexed as drawn and
    // outlives a list passed in as a temporary.
    std::vector<XDXFEntity> ofType (const std::vector<XDXFEntity>& entities, const char* type)
    {
        std::vector<XDXFEntity> found;

        for (const auto& entity : entities)
            if (entity.type == type)
                found.push_back (entity);

        return found;
    }

    /** The MTEXT entities as "text @ x,y" (insertion point). */
    juce::StringArray placedTexts (const std::vector<XDXFEntity>& entities)
    {
        juce::StringArray texts;

        // The coordinates are joined as text, not as numbers, so the way they are written counts
        // in a comparison as well as their value.
        for (const auto& text : ofType (entities, "MTEXT"))
            texts.add (text.getText() + " @ " + text.get (10) + "," + text.get (20));

        return texts;
    }
}

//==============================================================================
TEST (DocumentContainer, TheSizeFollowsTheChildrenAndNeverFallsBelowTheMinimum)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();

    // The right edge is 800 + 100 = 900 and the page adds 300, giving 1200. The bottom edge is 50
    // + 50 = 100; with the 200 added below, it stays under the minimum of 700.
    auto* wide = fixture.addChild (*document, " X=\"800\" Y=\"50\" WIDTH=\"100\" HEIGHT=\"50\"");
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (1200, 700));

    document->XremoveChild (wide);
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (700, 700));

    document->XupdateExtent (1000, 800);
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (1000, 800));

    // A smaller extent does not take back the earlier one. The child ends at 200, 200 and would
    // need no more than the minimum, yet the page stays at 1000 x 800.
    document->XupdateExtent (500, 500);
    fixture.addChild (*document, " X=\"100\" Y=\"100\" WIDTH=\"100\" HEIGHT=\"100\"");
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (1000, 800));

    // Ends at 1100, 850, so the page now has to grow to 1100 + 300 by 850 + 200.
    fixture.addChild (*document, " X=\"900\" Y=\"700\" WIDTH=\"200\" HEIGHT=\"150\"");
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (1400, 1050));

    // The child extent is the bare right and bottom edge, without the margins contained in the
    // page size.
    int right = 0, bottom = 0;
    document->XgetChildExtent (right, bottom);
    EXPECT_EQ (juce::Point<int> (right, bottom), juce::Point<int> (1100, 850));
}

TEST (DocumentContainer, AnAdditionFitsTheSizeAsAFitOverEveryChildWould)
{
    // Each addition widens the extent kept since the last fit instead of
    // walking every child; after each step the size must be what a full fit
    // gives.
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    // A new document starts larger than its minimum, so the first addition has to shrink the page.
    ASSERT_EQ (sizeOf (*document), juce::Point<int> (3000, 2000));

    // The size is read before the full fit, which may overwrite it. The fit also leaves the
    // document freshly fitted for the next step.
    const auto expectFullFit = [&document] (const char* step)
    {
        const auto size = sizeOf (*document);
        document->XfitToChildren();
        EXPECT_EQ (size, sizeOf (*document)) << step;
    };

    auto* far = fixture.addChild (*document, " X=\"1500\" Y=\"100\" WIDTH=\"100\" HEIGHT=\"50\"");
    expectFullFit ("first child shrinks the initial size");
    // Ends at 200, 950: the width stays at 1600 + 300 = 1900 because of the first child, while the
    // height becomes 950 + 200 = 1150.
    fixture.addChild (*document, " X=\"100\" Y=\"900\" WIDTH=\"100\" HEIGHT=\"50\"");
    expectFullFit ("a lower child");
    // No full fit is asked for between this removal and the next addition. The width has to drop
    // to 700, where an extent still remembering the removed child would leave it at 1900.
    document->XremoveChild (far);
    fixture.addChild (*document, " X=\"200\" Y=\"200\" WIDTH=\"100\" HEIGHT=\"50\"");
    expectFullFit ("an addition after a removal");
    document->XremoveAllChildren();
    fixture.addChild (*document, " X=\"50\" Y=\"50\" WIDTH=\"100\" HEIGHT=\"50\"");
    expectFullFit ("an addition after every child went");
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (700, 700));
}

TEST (DocumentContainer, AChildFarOutInAFileGivesTheLargestSizeInsteadOfWrappingRound)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    // 2147483600 + 100 passes the largest int by 53, so the sum has to stop at that int, and so
    // does the page size with its margin on top. A wrapped sum would be negative.
    fixture.addChild (*document, " X=\"2147483600\" Y=\"2147483600\" WIDTH=\"100\" HEIGHT=\"100\"");

    int right = 0, bottom = 0;
    document->XgetChildExtent (right, bottom);
    EXPECT_EQ (juce::Point<int> (right, bottom), juce::Point<int> (2147483647, 2147483647));
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (2147483647, 2147483647));
}

TEST (DocumentContainer, UndoingAnAdditionShrinksTheDocumentAgain)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    fixture.addChild (*document, " X=\"800\" Y=\"600\" WIDTH=\"100\" HEIGHT=\"100\"");
    ASSERT_EQ (sizeOf (*document), juce::Point<int> (1200, 900));

    // The addition recorded its own undo step. Undoing it has to refit the page as well as take
    // the child away.
    document->XperformUndoAction();

    EXPECT_EQ (document->XgetChildCount(), 0);
    EXPECT_EQ (sizeOf (*document), juce::Point<int> (700, 700));
}

TEST (DocumentContainer, DocumentTextsAreWrittenOnlyWhenSetAndReadBackEqual)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    document->XsetName ("Sheet");

    // None of the texts is set yet, so not even an empty DOC_ attribute may appear.
    EXPECT_FALSE (savedAttributes (*document).contains ("DOC_"));

    document->XsetDocumentTitle ("Hall <A> & \"B\"");
    document->XsetDocumentDate ("1 May");
    // The setters leave the modified mark alone, unlike an edit through property rows 155 to 157.
    EXPECT_FALSE (document->XisModified());

    const auto attributes = savedAttributes (*document);
    // The number was not set, so DOC_DATE follows DOC_TITLE directly. Quotes, ampersand and angle
    // brackets are escaped here and come back as plain characters after parsing.
    EXPECT_TRUE (attributes.endsWith (" NAME=\"Sheet\" DOC_TITLE=\"Hall &lt;A&gt; &amp; &quot;B&quot;\" DOC_DATE=\"1 May\""))
        << attributes;

    auto reloaded = fixture.makeDocument();
    const auto element = juce::parseXML (savedElement (*document));
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (reloaded->XloadXML (*element));

    EXPECT_EQ (reloaded->getDocumentTitle(), "Hall <A> & \"B\"");
    EXPECT_EQ (reloaded->getDocumentNumber(), "");
    EXPECT_EQ (reloaded->getDocumentDate(), "1 May");
    EXPECT_EQ (savedAttributes (*reloaded), attributes);
}

TEST (DocumentContainer, ThePropertySheetShowsTheDocumentRowsAndOnlyTheDefinitionRowOfTheBases)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    document->XsetDocumentTitle ("Title");
    document->XsetDocumentNumber ("N-1");

    // Both values of the flag must give the same rows and texts; what follows the flag is the
    // read-only state of rows 155 to 157.
    for (const bool permitted : { true, false })
    {
        XObjectPropertyTable table;
        ASSERT_TRUE (document->XfillPropertyList (table, permitted, true));

        // These rows have an entry in the table, but one without a value.
        for (int row : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 })
            EXPECT_FALSE (table.XgetEntry (row)->XhasValue()) << "row " << row;

        EXPECT_TRUE (table.XgetEntry (2)->XhasValue());

        const std::pair<int, const char*> rows[] = { { 155, "Title" }, { 156, "N-1" }, { 157, "" } };

        for (const auto& [row, text] : rows)
        {
            EXPECT_EQ (table.XgetEntry (row)->XgetValue().toString(), text) << "row " << row;
            EXPECT_EQ (table.XgetEntry (row)->XisReadOnly(), ! permitted) << "row " << row;
        }
    }
}

TEST (DocumentContainer, RowsOneFiftyFiveToOneFiftySevenEditTheTextsAndMarkTheDocument)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();

    const std::pair<int, const juce::String& (XDocumentContainer::*)() const noexcept> rows[] =
    {
        { 155, &XDocumentContainer::getDocumentTitle },
        { 156, &XDocumentContainer::getDocumentNumber },
        { 157, &XDocumentContainer::getDocumentDate },
    };

    for (const auto& [row, getter] : rows)
    {
        // Cleared in each round, because the mark left by one row would otherwise hide that the
        // next row does not set it.
        document->XsetModifiedState (false);
        EXPECT_TRUE (document->XsetPropertyValue (row, "text " + juce::String (row))) << "row " << row;
        EXPECT_EQ (((*document).*getter)(), "text " + juce::String (row)) << "row " << row;
        EXPECT_TRUE (document->XisModified()) << "row " << row;
    }

    document->XsetModifiedState (false);
    // Row 158 lies just past the three texts. It has to be refused, and a refusal must not mark
    // the document.
    EXPECT_FALSE (document->XsetPropertyValue (158, "text"));
    EXPECT_FALSE (document->XisModified());
}

//==============================================================================
TEST (DocumentContainer, TheDrawingHasAFrameAndATitleBlockWithLabelsInTheBottomRightCorner)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    document->setChildrenInDXF (true);
    document->XsetContainerSize (1000, 800);

    const auto entities = draw (*document, { 50, 50 });

    // No project: the frame, the box, four lines and four labels, nothing more.
    juce::StringArray types;

    for (const auto& entity : entities)
        types.add (entity.type);

    EXPECT_EQ (types, juce::StringArray ({ "LWPOLYLINE", "LWPOLYLINE", "LINE", "LINE", "LINE", "LINE",
                                           "MTEXT", "MTEXT", "MTEXT", "MTEXT" }));

    const auto outlines = ofType (entities, "LWPOLYLINE");
    // The y axis points up: from the origin at 50, 50 the page runs to 50 + 1000 = 1050 and 50 +
    // 800 = 850. The title block is 300 wide and 200 high, so its left edge is at 1050 - 300 = 750
    // and its top at 50 + 200 = 250.
    EXPECT_EQ (outlines[0].getVertices(), (std::vector<juce::Point<int>> { { 50, 850 }, { 1050, 850 }, { 1050, 50 }, { 50, 50 } }));
    EXPECT_EQ (outlines[1].getVertices(), (std::vector<juce::Point<int>> { { 750, 250 }, { 1050, 250 }, { 1050, 50 }, { 750, 50 } }));

    // The lines lie 80, 60, 40 and 20 above the bottom edge at 50.
    const int lineHeights[] = { 130, 110, 90, 70 };
    const auto lines = ofType (entities, "LINE");

    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].getInt (10), 750) << i;
        EXPECT_EQ (lines[i].getInt (11), 1050) << i;
        EXPECT_EQ (lines[i].getInt (20), lineHeights[i]) << i;
        EXPECT_EQ (lines[i].getInt (21), lineHeights[i]) << i;
    }

    // Labels in boxes of 50 x 20, centred on their line's height, attachment 4.
    EXPECT_EQ (placedTexts (entities), juce::StringArray ({ "Title : @ 755,120", "Number : @ 755,100",
                                                            "Author : @ 755,80", "Date : @ 755,60" }));

    for (const auto& entity : entities)
    {
        // Code 420 would carry a true colour, and no entity of the page has one.
        EXPECT_TRUE (entity.get (420).isEmpty()) << entity.type;

        if (entity.type == "MTEXT")
        {
            EXPECT_EQ (entity.getInt (41), 50);
            EXPECT_EQ (entity.getInt (71), 4);
            EXPECT_EQ (entity.get (40), "7");
        }
    }
}

TEST (DocumentContainer, TheTitleBlockOfAProjectShowsItsTextsAndItsNameWithoutACompanyName)
{
    DocumentFixture fixture;
    auto project = createObjectAs<XTestProject> (DocumentTypes::project);
    project->setChildrenInDXF (true);
    project->XsetName ("Harbour Hall");
    project->companyAddress = "1 Quay";
    project->author = "Ann";

    auto schematic = fixture.makeDocument (project.get());
    schematic->setChildrenInDXF (true);
    // Taken before the move, after which the project holds the sheet.
    auto* sheet = schematic.get();
    project->XaddChild (std::move (schematic));

    // The project and the sheet inside it must show the same title block. Exactly ten texts for
    // the project also means that the sheet's own labels are not drawn into it.
    for (auto* document : { static_cast<XDocumentContainer*> (project.get()), static_cast<XDocumentContainer*> (sheet) })
    {
        document->XsetContainerSize (1000, 800);
        document->XsetDocumentTitle ("Plan");
        document->XsetDocumentNumber ("7");
        document->XsetDocumentDate ("Today");

        auto entities = draw (*document, { 0, 0 });
        const auto texts = placedTexts (entities);

        ASSERT_EQ (texts.size(), 10) << document->XgetName();
        // Texts 0 to 3 are the labels. Text 4 is the name line, centred in a block that runs from
        // 700 to 1000, and it falls back to the project's name while companyName is empty.
        EXPECT_EQ (texts[4], "Harbour Hall @ 850,185") << document->XgetName();
        EXPECT_EQ (texts[5], "1 Quay @ 850,125") << document->XgetName();
        // The values start at 700 + 5 + 50 + 5 = 760, to the right of the label boxes and level
        // with them.
        EXPECT_EQ (texts.joinIntoString ("|").fromFirstOccurrenceOf ("1 Quay @ 850,125|", false, false),
                   "Plan @ 760,70|7 @ 760,50|Ann @ 760,30|Today @ 760,10") << document->XgetName();

        const auto values = ofType (entities, "MTEXT");
        // Name and address leave 5 free on each side of the block, 300 - 10 = 290. A value runs
        // from 760 to 995, which is 235.
        EXPECT_EQ (values[4].getInt (41), 290);
        EXPECT_EQ (values[4].get (40), "10");
        EXPECT_EQ (values[5].getInt (41), 290);
        EXPECT_EQ (values[6].getInt (41), 235);
        EXPECT_EQ (values[6].get (40), "8");
    }

    project->companyName = "Quayside Audio";
    EXPECT_EQ (placedTexts (draw (*sheet, { 0, 0 }))[4], "Quayside Audio @ 850,185");
}

TEST (DocumentContainer, ChildrenAreDrawnFromTheTopEdgeOfThePage)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    document->setChildrenInDXF (true);
    fixture.addChild (*document, " X=\"100\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"60\"");
    // Set after the child is added, because the addition fits the page to 700 x 700.
    document->XsetContainerSize (1000, 800);

    const auto entities = draw (*document, { 50, 50 });

    // The child's box, after the page, at (50 + 100, 50 + 800 - 30).
    const auto outlines = ofType (entities, "LWPOLYLINE");
    ASSERT_EQ (outlines.size(), 3u);
    // Frame and title box come first, so the child is outline 2. This vertex lies on its top edge,
    // 5 to the right of its left side at 150.
    EXPECT_EQ (outlines[2].getVertices()[1], juce::Point<int> (155, 820));
}

TEST (DocumentContainer, AFailedWriteEndsTheDrawing)
{
    DocumentFixture fixture;
    auto document = fixture.makeDocument();
    document->setChildrenInDXF (true);

    // The drawing must stop at the first refused write: with 5 writes accepted, the sixth is the
    // last one tried and the export returns false.
    for (int accepted : { 0, 5, 40 })
    {
        XRefusingOutputStream dxf (accepted);
        int handles = 1000;
        EXPECT_FALSE (document->XexportDXF (dxf, { 0, 0 }, { 0, 0 }, handles)) << accepted;
        EXPECT_EQ (dxf.getAttempts(), accepted + 1) << accepted;
    }
}
