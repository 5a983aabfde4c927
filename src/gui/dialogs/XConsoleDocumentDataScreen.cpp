/*
 * Edits the descriptive texts of a project and a document in two stacked sections and writes back
 * what differs. XsetDocument takes the two pointers, works out the section tops and the total
 * height, and shows and fills the editors that have an object behind them; resized and paint place
 * rows and frames from those same tops. Edits stay in the editors until XapplyChanges compares
 * them with the stored texts, so both objects must still exist when it runs.
 */
#include "gui/dialogs/XConsoleDocumentDataScreen.h"

#include "containers/XDocumentContainer.h"
#include "containers/XProjectContainer.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour editorBackground { 0xffeeeeee };

    constexpr int projectTitleRow = 410;
    constexpr int documentTitleRow = 394;

    constexpr int sectionGap = 10;
    // Each frame is shorter than its section: the project's 275 of 285 leaves a gap of 10 before
    // the document's frame, which then ends at 295 + 105 = 400 of 410.
    constexpr int projectFrameHeight = 275;
    constexpr int documentFrameHeight = 105;

    /** Label text row, offset from the section top and height of each field. */
    struct FieldPlace { int textRow; int offset; int height; };

    // Indexed by Field, so the order must match that enum and a new field needs its entry at the
    // same position. Rows have to stay inside their frame: the notes end at 170 + 100 = 270 of
    // 275.
    constexpr FieldPlace places[] =
    {
        { 403, 20, 20 },    // company name
        { 404, 45, 70 },    // company address
        { 401, 120, 20 },   // author
        { 405, 145, 20 },   // description
        { 406, 170, 100 },  // notes
        { 407, 20, 20 },    // document name
        { 408, 45, 20 },    // document number
        { 409, 70, 20 },    // document date
    };

    /** Stores the editor's text through the setter when it differs; true when it did. */
    template <typename Setter>
    bool store (const juce::TextEditor& editor, const juce::String& stored, Setter&& set)
    {
        const auto text = editor.getText();

        // An equal text does not reach the setter and reports no change, so an Ok without edits
        // marks nothing modified.
        if (text == stored)
            return false;

        set (text);
        return true;
    }
}

XConsoleDocumentDataScreen::XConsoleDocumentDataScreen()
{
    const juce::Font font (XLookAndFeel::fontHeightNormal);

    for (size_t i = 0; i < numFields; ++i)
    {
        labels[i] = std::make_unique<juce::Label>();
        labels[i]->setText (XUtility::XgetGUIText (places[i].textRow), juce::dontSendNotification);
        labels[i]->setFont (font);
        labels[i]->setColour (juce::Label::textColourId, XDialogScreenLook::labelText);
        labels[i]->setJustificationType (juce::Justification::centredRight);
        labels[i]->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*labels[i]);
    }

    for (size_t i = 0; i < numFields; ++i)
    {
        editors[i] = std::make_unique<juce::TextEditor>();
        // JUCE applies an editor's font and text colour to text inserted afterwards, so both are
        // set here, before XsetDocument fills the editors.
        editors[i]->setFont (font);
        editors[i]->setColour (juce::TextEditor::backgroundColourId, editorBackground);
        editors[i]->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        addAndMakeVisible (*editors[i]);
    }

    for (auto field : { companyAddress, notes })
    {
        editors[(size_t) field]->setMultiLine (true, true);
        editors[(size_t) field]->setReturnKeyStartsNewLine (true);
    }

    // Must follow both loops: setSize calls resized, which dereferences every label and editor.
    setSize (500, 400);
}

XConsoleDocumentDataScreen::~XConsoleDocumentDataScreen()
{
    for (auto& editor : editors)
        editor.reset();

    for (auto& label : labels)
        label.reset();
}

void XConsoleDocumentDataScreen::XsetDocument (XProjectContainer* projectToShow, XDocumentContainer* documentToShow)
{
    project = projectToShow;
    document = documentToShow;

    int height = 0;

    if (project != nullptr)
    {
        projectTop = sectionGap;
        height = projectSectionHeight;
    }

    if (document != nullptr)
    {
        // Below a project the document section starts at 10 + 285 = 295 and the screen is 285 +
        // 125 = 410 high; alone it starts at 10 in a height of 125. With neither object the height
        // is 0.
        documentTop = project != nullptr ? projectTop + projectSectionHeight : sectionGap;
        height += documentSectionHeight;
    }

    for (int i = 0; i < numFields; ++i)
    {
        // The editors of an absent object are hidden but keep their earlier text; XapplyChanges
        // does not read them, since it tests the same pointers.
        const bool shown = isProjectField (i) ? project != nullptr : document != nullptr;
        labels[(size_t) i]->setVisible (shown);
        editors[(size_t) i]->setVisible (shown);
    }

    if (project != nullptr)
    {
        getEditor (companyName).setText (project->XgetCompanyName());
        getEditor (companyAddress).setText (project->XgetCompanyAddress());
        getEditor (author).setText (project->XgetAuthor());
        getEditor (description).setText (project->XgetDescription());
        getEditor (notes).setText (project->XgetNote());
    }

    if (document != nullptr)
    {
        getEditor (documentName).setText (document->getDocumentTitle());
        getEditor (documentNumber).setText (document->getDocumentNumber());
        getEditor (documentDate).setText (document->getDocumentDate());
    }

    setSize (getWidth(), height);
    // setSize calls resized only when the size really changes, so the rows are placed explicitly
    // for an opening that keeps the height.
    resized();
    repaint();
}

void XConsoleDocumentDataScreen::XapplyChanges()
{
    // A change of the project's texts also marks the document: its title
    // block prints them.
    const bool projectChanged = project != nullptr && applyProjectTexts();

    if (projectChanged)
        project->XsetModified (true);

    // Evaluated on its own line so that the document's texts are stored even when projectChanged
    // already decides the marking; inside the condition below, || would skip the call.
    const bool documentChanged = document != nullptr && applyDocumentTexts();

    if (document != nullptr && (projectChanged || documentChanged))
        document->XsetModified (true);
}

bool XConsoleDocumentDataScreen::applyProjectTexts()
{
    auto& p = *project;
    bool changed = false;

    // The |= runs store on every line; with a short-circuiting || the fields after the first
    // changed one would not be stored.
    changed |= store (getEditor (companyName), p.XgetCompanyName(), [&p] (auto& t) { p.XsetCompanyName (t); });
    changed |= store (getEditor (companyAddress), p.XgetCompanyAddress(), [&p] (auto& t) { p.XsetCompanyAddress (t); });
    changed |= store (getEditor (author), p.XgetAuthor(), [&p] (auto& t) { p.XsetAuthor (t); });
    changed |= store (getEditor (description), p.XgetDescription(), [&p] (auto& t) { p.XsetDescription (t); });
    changed |= store (getEditor (notes), p.XgetNote(), [&p] (auto& t) { p.XsetNote (t); });

    return changed;
}

bool XConsoleDocumentDataScreen::applyDocumentTexts()
{
    auto& d = *document;
    bool changed = false;

    changed |= store (getEditor (documentName), d.getDocumentTitle(), [&d] (auto& t) { d.XsetDocumentTitle (t); });
    changed |= store (getEditor (documentNumber), d.getDocumentNumber(), [&d] (auto& t) { d.XsetDocumentNumber (t); });
    changed |= store (getEditor (documentDate), d.getDocumentDate(), [&d] (auto& t) { d.XsetDocumentDate (t); });

    return changed;
}

//==============================================================================
void XConsoleDocumentDataScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);

    const auto drawSection = [&] (int top, int frameHeight, int titleRow)
    {
        XDialogScreenLook::paintSection (g, getWidth(), top, frameHeight, XUtility::XgetGUIText (titleRow));
    };

    // The frames depend on the same pointers as the visibility set in XsetDocument, so none is
    // drawn around hidden rows.
    if (project != nullptr)
        drawSection (projectTop, projectFrameHeight, projectTitleRow);

    if (document != nullptr)
        drawSection (documentTop, documentFrameHeight, documentTitleRow);
}

void XConsoleDocumentDataScreen::resized()
{
    const auto width = getWidth();

    for (int i = 0; i < numFields; ++i)
    {
        const auto& place = places[i];
        // isProjectField relies on the project's fields preceding documentName in the enum. The
        // document date, for example, sits at 295 + 70 = 365 below a project and at 10 + 70 = 80
        // without one.
        const auto y = (isProjectField (i) ? projectTop : documentTop) + place.offset;

        labels[(size_t) i]->setBounds (70, y, 120, place.height);
        // Starts 5 after the label's right edge at 190 and leaves 70 free on the right: 341 wide
        // on a screen of 606, 215 on one of 480.
        editors[(size_t) i]->setBounds (195, y, width - 265, place.height);
    }
}
