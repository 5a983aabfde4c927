/*
 * Shows one library tree at a time under a search row and swaps in a result tree while the user
 * searches. The context number picks the tree and the list that searches run over;
 * organiseByManufacturer chooses between the two system trees. Typing leads to xstartSearch(),
 * while Done, Escape or an emptied box leads to xendSearch(), which brings the context's tree
 * back. The tree view only points at roots held by trees and searchResult. Preset entries follow
 * the container through its listener calls.
 */
#include "gui/editors/XComponentSelectionDisplay.h"

#include "containers/XProjectPresetContainer.h"
#include "text/XTextTables.h"

namespace
{
    namespace GUIRow
    {
        constexpr int done = 219;
        constexpr int search = 586;
        constexpr int byManufacturer = 642;
        constexpr int byType = 643;
    }

    namespace HintRow
    {
        constexpr int searchBox = 7;
        constexpr int done = 8;
        constexpr int byManufacturer = 15;
        constexpr int byType = 16;
    }

    // A number outside this list is stored by XsetLibraryContext() but leaves the last context's
    // tree and search list in place.
    enum Context { nothing = 0, systemContext = 1, dsp = 2, controlLogic = 3, panel = 4, presets = 5 };

    const juce::Colour background { 0xffbfc6cd };
    const juce::Colour separator { 0xff808080 };
    const juce::Colour idleLabel { 0xff808080 };
    const juce::Colour searchingLabel { 0xff000000 };
    const juce::Colour chosenButton { 0xffbfc6cd };
    const juce::Colour chosenText { 0xff000000 };
    const juce::Colour otherButton { 0xffd3d3d3 };
    const juce::Colour otherText { 0xff555555 };
    constexpr int searchRowHeight = 25;
    constexpr int organiseRowHeight = 20;

    // Sets the on and off colours alike, so a button's toggle state does not alter its look.
    void colourButton (juce::TextButton& button, juce::Colour fill, juce::Colour text)
    {
        button.setColour (juce::TextButton::buttonColourId, fill);
        button.setColour (juce::TextButton::buttonOnColourId, fill);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }
}

XComponentSelectionDisplay::XComponentSelectionDisplay()
    : XComponentSelectionDisplay (XLibraryScope::current())
{
}

XComponentSelectionDisplay::XComponentSelectionDisplay (const XLibraryScope& libraryScope)
    : scope (libraryScope), trees (libraryScope)
{
    tree.setRootItemVisible (true);
    tree.setIndentSize (10);

    searchLabel.setText (XUtility::XgetGUIText (GUIRow::search), juce::dontSendNotification);
    searchLabel.setJustificationType (juce::Justification::centredRight);
    searchLabel.setColour (juce::Label::textColourId, idleLabel);
    searchLabel.setFont (12.0f);

    doneButton.setButtonText (XUtility::XgetGUIText (GUIRow::done));
    doneButton.setSize (30, 20);
    doneButton.setTooltip (XUtility::XgetHintText (HintRow::done));

    searchEditor.setFont (12.0f);
    searchEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    searchEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff323232));
    searchEditor.setTooltip (XUtility::XgetHintText (HintRow::searchBox));

    manufacturerButton.setButtonText (XUtility::XgetGUIText (GUIRow::byManufacturer));
    manufacturerButton.setTooltip (XUtility::XgetHintText (HintRow::byManufacturer));
    typeButton.setButtonText (XUtility::XgetGUIText (GUIRow::byType));
    typeButton.setTooltip (XUtility::XgetHintText (HintRow::byType));

    for (auto* child : std::initializer_list<juce::Component*> { &tree, &searchLabel, &doneButton, &searchEditor,
                                                                 &manufacturerButton, &typeButton })
        addAndMakeVisible (child);

    doneButton.addListener (this);
    manufacturerButton.addListener (this);
    typeButton.addListener (this);
    searchEditor.addListener (this);
}

XComponentSelectionDisplay::~XComponentSelectionDisplay()
{
    // The container would otherwise go on calling a deleted display. It must still exist here, or
    // have been replaced through XsetPresetContainer() before.
    if (presetContainer != nullptr)
        presetContainer->XremovePresetListener (this);

    // The view does not own its root, so it lets go before the members holding the items are
    // destroyed.
    tree.setRootItem (nullptr);
}

//==============================================================================
void XComponentSelectionDisplay::XsetLibraryContext (int newContext)
{
    if (newContext == context)
        return;

    context = newContext;
    searchActive = false;
    // Sets searchList as well, so it has to come before xsearch(), which would otherwise run over
    // the previous context's list.
    xshowContextTree();
    doneButton.setEnabled (false);
    // Passing false suppresses the change message, which would otherwise call
    // textEditorTextChanged() and from there xendSearch().
    searchEditor.setText ({}, false);
    searchLabel.setColour (juce::Label::textColourId, idleLabel);
    xsearch ({});
    xupdateOrganiseButtons();
    // The organise row may have come or gone, and the tree's top edge moves with it.
    resized();
}

void XComponentSelectionDisplay::XsetPresetContainer (XProjectPresetContainer* container)
{
    // Leaving the old container first also means that setting the same one again does not register
    // the display twice.
    if (presetContainer != nullptr)
        presetContainer->XremovePresetListener (this);

    presetContainer = container;
    trees.XrebuildPresetEntries (container);

    if (container != nullptr)
        container->XaddPresetListener (this);
}

void XComponentSelectionDisplay::XsetOnlineMode (int mode)
{
    // Only the tree is hidden online; the search row stays. Modes other than 0 and 1 change
    // nothing.
    if (mode == 0 || mode == 1)
        tree.setVisible (mode == 0);
}

void XComponentSelectionDisplay::XpresetsChanged (XProjectPresetContainer* container)
{
    trees.XrebuildPresetEntries (container);
}

//==============================================================================
void XComponentSelectionDisplay::xshowContextTree()
{
    switch (context)
    {
        case nothing:
            tree.setRootItem (nullptr);
            searchList = nullptr;
            break;

        case systemContext:
        {
            auto* byType = trees.getSystemTreeByType();
            // Falls back to the manufacturer tree where the edition has no type tree, whatever the
            // flag says.
            const bool showByManufacturer = organiseByManufacturer || byType == nullptr;
            tree.setRootItem (showByManufacturer ? &trees.getSystemTreeByManufacturer() : byType);
            // With its root hidden, the manufacturer tree starts at its two top branches. The
            // setting outlasts a change of root, so the other cases that show a tree turn it back
            // on.
            tree.setRootItemVisible (! showByManufacturer);
            searchList = &trees.getSystemList();
            break;
        }

        case dsp:
            tree.setRootItem (&trees.getDSPTree());
            tree.setRootItemVisible (true);
            searchList = &trees.getDSPList();
            break;

        case controlLogic:
            tree.setRootItem (&trees.getControlLogicTree());
            tree.setRootItemVisible (true);
            searchList = &trees.getControlLogicList();
            break;

        case panel:
            tree.setRootItem (&trees.getPanelTree());
            tree.setRootItemVisible (true);
            searchList = &trees.getPanelList();
            break;

        case presets:
            tree.setRootItem (&trees.getPresetsTree());
            tree.setRootItemVisible (true);
            searchList = &trees.getPresetsList();
            break;

        default:
            break;
    }
}

// Runs again on each edit that leaves text in the box. The repeated steps set the same values, and
// only the final xsearch() takes in the new text.
void XComponentSelectionDisplay::xstartSearch()
{
    searchActive = true;
    doneButton.setEnabled (true);
    searchLabel.setColour (juce::Label::textColourId, searchingLabel);
    tree.setRootItem (&searchResult.getRoot());
    xupdateOrganiseButtons();
    xsearch (searchEditor.getText());
}

void XComponentSelectionDisplay::xendSearch()
{
    searchActive = false;
    xshowContextTree();
    doneButton.setEnabled (false);
    searchEditor.setText ({}, false);
    searchLabel.setColour (juce::Label::textColourId, idleLabel);
    xsearch ({});
    xupdateOrganiseButtons();
    resized();
}

void XComponentSelectionDisplay::xsearch (const juce::String& text)
{
    // The context nothing has no list; the result tree then stays as it was.
    if (searchList != nullptr)
        searchResult.search (*searchList, text);
}

void XComponentSelectionDisplay::xorganise (bool byManufacturer)
{
    if (! scope.offersTypeOrganisation() || organiseByManufacturer == byManufacturer)
        return;

    organiseByManufacturer = byManufacturer;
    // XsetLibraryContext() returns early for an unchanged context, so this reset makes it choose
    // the tree again. A running search ends with it.
    context = nothing;
    XsetLibraryContext (systemContext);
}

void XComponentSelectionDisplay::xupdateOrganiseButtons()
{
    const bool shown = xshowsOrganiseButtons();
    manufacturerButton.setVisible (shown);
    typeButton.setVisible (shown);

    // During a search the buttons stay visible and keep their last colours.
    if (! shown || searchActive)
        return;

    colourButton (organiseByManufacturer ? manufacturerButton : typeButton, chosenButton, chosenText);
    colourButton (organiseByManufacturer ? typeButton : manufacturerButton, otherButton, otherText);
}

bool XComponentSelectionDisplay::xshowsOrganiseButtons() const noexcept
{
    return context == systemContext && scope.offersTypeOrganisation();
}

//==============================================================================
void XComponentSelectionDisplay::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
        xendSearch();
    else if (button == &manufacturerButton)
        xorganise (true);
    else if (button == &typeButton)
        xorganise (false);
}

void XComponentSelectionDisplay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (editor.isEmpty())
        xendSearch();
    else
        xstartSearch();
}

void XComponentSelectionDisplay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return starts a search even with an empty box, unlike an edit that empties it.
    xstartSearch();
}

void XComponentSelectionDisplay::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    xendSearch();
}

//==============================================================================
void XComponentSelectionDisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // At 200 by 400 pixels the box runs from x 40 to 165 and the Done button from 167 to 197. With
    // the organise row the tree starts at y 45 and is 355 high; without it, at 25 and 375 high.
    searchLabel.setBounds (0, 4, 37, 18);
    doneButton.setBounds (w - 33, 3, 30, 20);
    searchEditor.setBounds (40, 3, w - 75, 18);

    int organiseRow = 0;

    if (xshowsOrganiseButtons())
    {
        manufacturerButton.setBounds (0, searchRowHeight, w / 2, organiseRowHeight);
        // Halves are rounded down: at width 201 both buttons are 100 wide and one pixel stays
        // free.
        typeButton.setBounds (w / 2, searchRowHeight, w / 2, organiseRowHeight);
        organiseRow = organiseRowHeight;
    }

    tree.setBounds (0, searchRowHeight + organiseRow, w, h - organiseRow - searchRowHeight);
}

void XComponentSelectionDisplay::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (separator);
    // The line is centred on y = 25, where the next row begins. Children are painted later, so one
    // starting there can cover its lower half.
    g.drawLine (0.0f, (float) searchRowHeight, (float) (getWidth() - 2), (float) searchRowHeight, 1.0f);
}
