/*
 * Lays out a help text, two sort buttons and a table, and keeps the screen's height in step with
 * its rows. Sorting and removing both lead to refreshList, which has the subclass collect its
 * entries, resizes screen and table, and passes the new height to the listeners. The sort flag
 * does not reorder anything by itself: the subclass has to heed it while collecting. The static
 * helpers paint cells and vet new names.
 */
#include "gui/editors/ListTableScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XEditorListResizedListener.h"

namespace
{
    constexpr int sortByNameRow = 709;
    constexpr int emptyNameRow = 90;
    constexpr int forbiddenCharactersRow = 154;

    constexpr int buttonY = 60;
    constexpr int buttonWidth = 100;
    constexpr int buttonHeight = 20;
    constexpr int cellTextInset = 2;
}

ListTableScreen::ListTableScreen (int width, int helpHeight, int helpMessageRow, int otherSortTextRow)
    : screenWidth (width)
{
    const auto& texts = XTextLookup::XgetInstance();

    helpLabel.setText (texts.XgetMessageText (helpMessageRow), juce::dontSendNotification);
    helpLabel.setColour (juce::Label::backgroundColourId, juce::Colour (helpColour));
    helpLabel.setJustificationType (juce::Justification::centredLeft);
    // The sort buttons stand in the label's lowest rows: the text keeps above them.
    helpLabel.setBorderSize ({ 1, 5, helpHeight - buttonY + 1, 5 });
    // With a helpHeight of 80 the bottom border is 80 - 60 + 1 = 21, so the text area ends at 59,
    // just above the buttons.
    helpLabel.setBounds (0, 0, width, helpHeight);
    addAndMakeVisible (helpLabel);

    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (gridColour));
    table.setOutlineThickness (1);
    table.setBounds (0, tableTop, width, emptyHeight - tableTop);
    addAndMakeVisible (table);

    otherSortButton.setButtonText (texts.XgetGUIText (otherSortTextRow));
    otherSortButton.setBounds (buttonWidth, buttonY, buttonWidth, buttonHeight);
    otherSortButton.addListener (this);
    addAndMakeVisible (otherSortButton);

    sortByNameButton.setButtonText (texts.XgetGUIText (sortByNameRow));
    sortByNameButton.setBounds (0, buttonY, buttonWidth, buttonHeight);
    sortByNameButton.addListener (this);
    addAndMakeVisible (sortByNameButton);

    showSortOrder();
    // The screen starts at its height without rows. refreshList cannot run here, because
    // collectEntries is pure virtual and the subclass is not constructed yet; the first call is
    // left to the subclass.
    setSize (width, emptyHeight);
}

ListTableScreen::~ListTableScreen()
{
    sortByNameButton.removeListener (this);
    otherSortButton.removeListener (this);
    // The table member is destroyed after this body, when the subclass that answers for the rows
    // is already gone.
    table.setModel (nullptr);
}

//==============================================================================
void ListTableScreen::XaddListResizedListener (XEditorListResizedListener* listener)
{
    if (listener != nullptr)
        listResizedListeners.addIfNotAlreadyThere (listener);
}

void ListTableScreen::XremoveListResizedListener (XEditorListResizedListener* listener)
{
    listResizedListeners.removeFirstMatchingValue (listener);
}

void ListTableScreen::buttonClicked (juce::Button* button)
{
    if (button == &sortByNameButton)
        sortByName = true;
    else if (button == &otherSortButton)
        sortByName = false;
    else
        return;

    // sortByName has to be set by now, as refreshList collects the entries in the order it asks
    // for.
    showSortOrder();
    refreshList();
}

void ListTableScreen::showSortOrder()
{
    sortByNameButton.setColour (juce::TextButton::buttonColourId,
                                juce::Colour (sortByName ? activeSortColour : inactiveSortColour));
    otherSortButton.setColour (juce::TextButton::buttonColourId,
                               juce::Colour (sortByName ? inactiveSortColour : activeSortColour));
}

void ListTableScreen::refreshList (bool quietly)
{
    // Entries come first because the row count depends on them. Three rows give 110 + 22 * 3 = 176
    // for the screen and 176 - 80 = 96 for the table.
    collectEntries();

    const int height = emptyHeight + rowHeight * getNumRows();
    setBounds (0, 0, screenWidth, height);
    table.setBounds (0, tableTop, screenWidth, height - tableTop);
    table.updateContent();

    // A quiet refresh has resized the screen, but the editor around it is not told and keeps its
    // size.
    if (quietly)
        return;

    table.repaint();

    // Read again after each call: a listener may unregister itself.
    for (int i = listResizedListeners.size(); --i >= 0;)
        if (i < listResizedListeners.size())
            listResizedListeners.getUnchecked (i)->XeditorListResized (screenWidth, height);
}

//==============================================================================
void ListTableScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    // Selection wins over the stripes. Rows count from 0, so the second row is the first grey one.
    if (rowIsSelected)
        g.fillAll (juce::Colour (selectedRowColour));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (oddRowColour));
}

void ListTableScreen::paintGridLines (juce::Graphics& g, int width, int height)
{
    // On the last pixel row and column, as the component cells draw theirs.
    g.setColour (juce::Colour (gridColour));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    g.drawVerticalLine (width - 1, 0.0f, (float) height);
}

// Draws the text only; the lines come from paintGridLines, which is called separately.
void ListTableScreen::paintCellText (juce::Graphics& g, const juce::String& text, int width, int height, bool centred)
{
    g.setColour (juce::Colours::black);
    TextFitting::draw (g, text, { cellTextInset, 0, width - 2 * cellTextInset, height }, centred ? juce::Justification::centred : juce::Justification::centredLeft);
}

//==============================================================================
ListTableScreen::NameCheck ListTableScreen::checkNewName (const juce::String& text, const juce::String& currentName)
{
    const auto& texts = XTextLookup::XgetInstance();

    if (text.isEmpty())
    {
        XshowWarningOkCancelBox (texts.XgetMessageText (emptyNameRow));
        return NameCheck::refused;
    }

    // Tested before the characters, so keeping a name that already holds a forbidden character
    // raises no warning.
    if (text == currentName)
        return NameCheck::unchanged;

    juce::String found;

    if (! XUtility::XcheckForbiddenCharacters (text, found))
    {
        XshowWarningOkCancelBox (texts.XgetMessageText (forbiddenCharactersRow) + found);
        return NameCheck::refused;
    }

    return NameCheck::passed;
}

bool ListTableScreen::refuse (const juce::String& errorText)
{
    XshowWarningOkCancelBox (errorText);
    return false;
}

bool ListTableScreen::confirmAndRemove (const juce::String& question,
                                        const std::function<bool (juce::String& errorText)>& remove)
{
    // False covers both a No and a failed removal; only the failure shows a second box, with the
    // text that remove put into errorText.
    if (! XshowQuestionYesNoBox (question))
        return false;

    juce::String errorText;

    if (! remove (errorText))
        return refuse (errorText);

    refreshList();
    return true;
}
