/*
 * Checks a panel label from loading through to its outputs: saved attributes, property rows, DXF
 * entities, a web entry and clones. Each test builds its own label from an attribute string
 * through loadLabel, acts on it, then compares getters or generated text. The label text can come
 * from the loaded attributes or from a dynamic text whose placeholders are filled in for a
 * channel, and several tests settle which of the two wins. Text that goes into XML or script must
 * be escaped differently for each, so both forms are compared character by character.
 */
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XDrawingLabelComponent> loadLabel (const juce::String& attributes)
    {
        return loadItem<XDrawingLabelComponent> (112100, attributes);
    }
}

// An absent LABEL_TEXT and an empty one count the same: both let NAME supply the text. A
// LABEL_TEXT with content beats NAME, as the last check shows. Saving writes the result under
// LABEL_TEXT alone, so one load and save is enough to convert an old element.
TEST (DrawingLabelComponent, TakesItsTextFromTheNameOfOlderFilesAndSavesItAsLabelText)
{
    for (const juce::String attributes : { " NAME=\"Start\"", " LABEL_TEXT=\"\" NAME=\"Start\"" })
    {
        auto label = loadLabel (attributes);

        EXPECT_EQ (label->getLabelText(), "Start") << attributes;
        EXPECT_TRUE (savedAttributes (*label).endsWith (" LABEL_TEXT=\"Start\"")) << attributes;
        EXPECT_FALSE (savedAttributes (*label).contains ("NAME=")) << attributes;
    }

    EXPECT_EQ (loadLabel (" LABEL_TEXT=\"Kept\" NAME=\"Start\"")->getLabelText(), "Kept");
}

TEST (DrawingLabelComponent, APanelFilesLabelElementRoundTrips)
{
    // This string is both the input and the expected output, so its attributes must stand in the
    // order in which the label saves them. A moved attribute fails the comparison even when all
    // values are right.
    const juce::String attributes = " DEF_ID=\"112100\" COMP_ID=\"4\" DISPLAY_ORDER=\"0\" X=\"20\" Y=\"110\" WIDTH=\"110\""
                                    " HEIGHT=\"20\" COMP_COLOR=\"black\" BORDER_COLOR=\"Grey\" TEXT_COLOR=\"white\""
                                    " F_SIZE=\"20\" LABEL_TEXT=\"Channel 1\"";
    auto label = loadLabel (attributes);

    EXPECT_EQ (savedElement (*label), "\n<COMPONENT" + attributes + ">\n</COMPONENT>");
}

TEST (DrawingLabelComponent, EncodesItsTextsAndReadsThemBack)
{
    auto label = loadLabel (" LABEL_TEXT=\"a&lt;b &amp; &quot;c&quot;\" DYNAMIC_LABEL_TEXT=\"In #i\"");

    EXPECT_EQ (label->getLabelText(), "a<b & \"c\"");
    EXPECT_TRUE (savedAttributes (*label).endsWith (" LABEL_TEXT=\"a&lt;b &amp; &quot;c&quot;\""
                                                    " DYNAMIC_LABEL_TEXT=\"In #i\""));

    // Loading the saved text again shows that encoding and decoding cancel out, so repeated saves
    // don't pile up entities.
    auto copy = loadLabel (savedAttributes (*label));
    EXPECT_EQ (copy->getLabelText(), label->getLabelText());
    EXPECT_EQ (copy->getDynamicLabelText(), "In #i");
}

// Indexes count from zero and the shown numbers from one, so input index 2 gives "3". A name from
// the list takes the place of the number, but an empty name or an index past the end of the list
// falls back to it: index 5 in a list of two gives "In 6".
TEST (DrawingLabelComponent, MakesTheLabelTextOfAChannelFromItsDynamicText)
{
    const juce::StringArray namedInputs { "Mic Left", "" };
    const juce::StringArray namedOutputs { "", "Zone B" };

    struct Case
    {
        const char* name;
        const char* dynamicText;
        int bandCount;
        int inputIndex;
        // Doubles as the band index: 6 turns "Band #f" into "Band 7", and the frequency cases look
        // up their band with it.
        int outputIndex;
        const juce::StringArray* inputs;
        const juce::StringArray* outputs;
        const char* labelText;
    };

    // An output name replaces the whole text, so "Out #o" becomes "Zone B", while a number
    // replaces just the placeholder. Each step starts again from the dynamic text, so with "#i/#o"
    // the output step overwrites the input step's result and leaves "#i/2". Frequencies depend on
    // the band count: index 3 of 10 bands is "250". An unlisted count or an index outside the list
    // gives "20".
    const Case cases[] =
    {
        { "input number without names", "#i", 0, 0, 0, nullptr, nullptr, "1" },
        { "input name from the list", "#i", 0, 0, 0, &namedInputs, nullptr, "Mic Left" },
        { "empty input name", "#i", 0, 1, 0, &namedInputs, nullptr, "2" },
        { "input index past the list", "In #i", 0, 5, 0, &namedInputs, nullptr, "In 6" },
        { "only the first placeholder", "#i and #i", 0, 2, 0, nullptr, nullptr, "3 and #i" },
        { "output name from the list", "Out #o", 0, 0, 1, nullptr, &namedOutputs, "Zone B" },
        { "each step starts from the dynamic text", "#i/#o", 0, 0, 1, nullptr, nullptr, "#i/2" },
        { "band number", "Band #f", 0, 0, 6, nullptr, nullptr, "Band 7" },
        { "placeholders are case-sensitive", "#I #O #F", 0, 0, 0, nullptr, nullptr, "Kept" },
        { "10 bands", "#GEQFrequency", 10, 0, 3, nullptr, nullptr, "250" },
        { "15 bands", "#GEQFrequency", 15, 0, 14, nullptr, nullptr, "16K" },
        { "31 bands", "#GEQFrequency", 31, 0, 17, nullptr, nullptr, "1K" },
        { "another band count", "#GEQFrequency", 12, 0, 3, nullptr, nullptr, "20" },
        { "a band past the frequencies", "#GEQFrequency", 31, 0, 31, nullptr, nullptr, "20" },
        { "a band past the frequencies of 10", "#GEQFrequency", 10, 0, 10, nullptr, nullptr, "20" },
        { "a negative band", "#GEQFrequency", 31, 0, -1, nullptr, nullptr, "20" },
        { "only exactly the frequency text", "#GEQFrequency ", 31, 0, 3, nullptr, nullptr, "Kept" },
    };

    for (const auto& c : cases)
    {
        // Starting from "Kept" makes an untouched label visible: cases that expect this word prove
        // that the update found nothing to fill in.
        auto label = loadLabel (" LABEL_TEXT=\"Kept\" DYNAMIC_LABEL_TEXT=\"" + juce::String (c.dynamicText) + "\"");
        label->XupdateDynamicLabelText (c.bandCount, c.inputIndex, c.outputIndex, c.inputs, c.outputs);
        EXPECT_EQ (label->getLabelText(), c.labelText) << c.name;
    }
}

TEST (DrawingLabelComponent, AnnouncesOnlyALabelTextItMadeFromTheDynamicText)
{
    struct Case
    {
        const char* name;
        const char* dynamicText;
        int messages;
    };

    const Case cases[] =
    {
        { "a placeholder", "Out #o", 1 },
        { "no placeholder", "Plain", 0 },
        { "no dynamic text", "", 0 },
    };

    for (const auto& c : cases)
    {
        auto label = loadLabel (" DYNAMIC_LABEL_TEXT=\"" + juce::String (c.dynamicText) + "\"");
        XChangeCounter counter;
        label->addChangeListener (&counter);

        // The change message is delivered later, by the message loop. The count must therefore
        // still be zero straight after the call and may rise only once the pending messages are
        // dispatched.
        label->XupdateDynamicLabelText (0, 0, 0, nullptr, nullptr);
        EXPECT_EQ (counter.count, 0) << c.name;
        dispatchPendingMessages();
        EXPECT_EQ (counter.count, c.messages) << c.name;

        // The counter is declared after the label and so is destroyed first; it has to leave the
        // listener list before that.
        label->removeChangeListener (&counter);
    }
}

TEST (DrawingLabelComponent, TheLabelTextRowEditsTheText)
{
    auto label = loadLabel (" LABEL_TEXT=\"Old\"");
    XObjectPropertyTable table;

    ASSERT_TRUE (label->XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (33)->XgetValue().toString(), "Old");
    EXPECT_FALSE (table.XgetEntry (33)->XisReadOnly());

    EXPECT_TRUE (label->XsetPropertyValue (33, "New\nLine"));
    EXPECT_EQ (label->getLabelText(), "New\nLine");
    EXPECT_TRUE (label->XisModified());
    // An ID the label doesn't handle is refused with false, which tells the caller that nothing
    // was set.
    EXPECT_FALSE (label->XsetPropertyValue (34, "Other"));
}

// Panel Y grows downwards and drawing Y upwards. With the origin at (50, 500), the left edge is 50
// + 20 = 70 and the top is 500 - 110 = 390. The checks by index also fix the order: fill, outline,
// text.
TEST (DrawingLabelComponent, DrawsARoundedBoxAndItsTextAtHalfTheFontSize)
{
    auto label = loadLabel (" X=\"20\" Y=\"110\" WIDTH=\"110\" HEIGHT=\"20\" COMP_COLOR=\"Red\" BORDER_COLOR=\"NoSuchColour\""
                            " TEXT_COLOR=\"Blue\" F_SIZE=\"15\" LABEL_TEXT=\"Hi\"");
    const auto drawn = drawItem (*label, { 50, 500 });

    ASSERT_TRUE (drawn.result);
    ASSERT_EQ (drawn.entities.size(), 3u);
    // Handles start at 1000 here and each of the three entities takes one.
    EXPECT_EQ (drawn.handleCounter, 1003);

    const auto& fill = drawn.entities[0];
    EXPECT_EQ (fill.type, "HATCH");
    EXPECT_EQ (fill.getInt (420), 0xFF0000);

    const auto& outline = drawn.entities[1];
    EXPECT_EQ (outline.type, "LWPOLYLINE");
    // A colour name that can't be resolved is drawn white.
    EXPECT_EQ (outline.getInt (420), 0xFFFFFF);
    // Each rounded corner takes two vertices instead of one. The first vertex lies on the left
    // edge, 4 below the top.
    EXPECT_EQ (outline.getVertices().size(), 8u);
    EXPECT_EQ (outline.getVertices().front(), juce::Point<int> (70, 390 - 4));

    const auto& text = drawn.entities[2];
    EXPECT_EQ (text.type, "MTEXT");
    // Half of 15 in whole numbers is 7.
    EXPECT_EQ (text.get (40), "7");
    // Attachment point 5 centres the text both ways, so its insertion point must be the middle of
    // the box, (125, 380).
    EXPECT_EQ (text.getInt (71), 5);
    EXPECT_EQ (text.getInt (420), 0x0000FF);
    EXPECT_EQ (text.getText(), "Hi");
    EXPECT_EQ (text.getInt (10), 70 + 55);
    EXPECT_EQ (text.getInt (20), 390 - 10);
}

TEST (DrawingLabelComponent, WritesItsWebEntryWithTheTextEscapedForTheScript)
{
    XScopedShippedDefinitions definitions;
    auto label = loadLabel (" COMP_ID=\"4\" X=\"20\" Y=\"110\" WIDTH=\"110\" HEIGHT=\"20\" LABEL_TEXT=\"Say &quot;hi&quot;&lt;/script&gt;\"");
    const auto entry = webEntryOf (*label, 3);

    ASSERT_TRUE (entry.result);
    EXPECT_EQ (entry.objectCounter, 4);
    // The web y is 110 + 30 = 140, while x stays as loaded. Quotes get a backslash to stay inside
    // the script string, and the slash of a closing script tag gets one because an HTML parser
    // would otherwise end the script there. Font size and colours weren't given, so their defaults
    // appear.
    EXPECT_EQ (entry.script,
               "G_objectList[3] =\n{\nobjType:\"Label\", objName:\"X_4\", \n"
               "x:20, y:140, width:110, height:20,\n"
               "fontSize:15, objColor:\"black\", borderColor:\"darkslategrey\", textColor:\"white\",\n"
               "objLabel:\"Say \\\"hi\\\"<\\/script>\", labelText:\"Say \\\"hi\\\"<\\/script>\"\n};\n");
    EXPECT_EQ (entry.page,
               "   <!-- Label -->\n"
               "   <div class=\"XLabelObject\" id=\"X_4_Obj\" >\n"
               "   <div class=\"XLabelName\" id=\"X_4_Name\"></div>\n   </div>\n");
}

TEST (DrawingLabelComponent, ClonesItsTextsOnlyIntoALabel)
{
    auto label = loadLabel (" LABEL_TEXT=\"Text\" DYNAMIC_LABEL_TEXT=\"#i\" X=\"30\"");

    auto copy = createObjectAs<XDrawingLabelComponent> (112100);
    label->XobjectClone (*copy, true);
    EXPECT_EQ (copy->getLabelText(), "Text");
    EXPECT_EQ (copy->getDynamicLabelText(), "#i");

    XLogCapture log (1);
    auto rectangle = createObjectAs<XDrawingRectangleComponent> (112102);
    label->XobjectClone (*rectangle, true);

    EXPECT_TRUE (log.hasMessage ("XDrawingLabelComponent::XobjectClone: Invalid object type!"));
    // The shared part of the clone still happens for a wrong target type: the position arrives,
    // and only the label's own texts are held back.
    EXPECT_EQ (rectangle->getX(), 30);
    EXPECT_EQ (rectangle->getLineThickness(), 1);
}
