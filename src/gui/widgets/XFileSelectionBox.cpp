/*
 * Shows a file path and lets the user replace or clear it. The stored name and the editor's text
 * change together in one helper, which the owner's calls and the user's clicks both go through.
 * Only clicks go on to notify the owner, after the new name is shown.
 */
#include "gui/widgets/XFileSelectionBox.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int selectTextRow = 651;
    constexpr int clearTextRow = 35;
    constexpr int chooseTitleRow = 7;
    constexpr int selectButtonX = 30;
}

// Keeps references only; the box declares the container after the three widgets, so it is
// destroyed before them.
XFileSelectionBox::Container::Container (juce::Component& nameToUse, juce::Component& selectToUse,
                                         juce::Component& clearToUse)
    : name (nameToUse), select (selectToUse), clear (clearToUse)
{
    addAndMakeVisible (name);
    addAndMakeVisible (select);
    addAndMakeVisible (clear);
}

void XFileSelectionBox::Container::resized()
{
    const auto width = getWidth();
    const auto half = getHeight() / 2;
    // At 230 by 41, half is 20 and each button is 100 wide: select spans 30 to 130, clear 130 to
    // 230, both 19 high from y 21.
    const auto buttonWidth = (width - selectButtonX) / 2;

    name.setBounds (0, 0, width, half);
    select.setBounds (selectButtonX, half + 1, buttonWidth, half - 1);
    clear.setBounds (width - buttonWidth, half + 1, buttonWidth, half - 1);
}

//==============================================================================
XFileSelectionBox::XFileSelectionBox()
{
    nameEditor.setEnabled (false);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, enabledBackground);

    const auto& texts = XTextLookup::XgetInstance();
    selectButton.setButtonText (texts.XgetGUIText (selectTextRow));
    clearButton.setButtonText (texts.XgetGUIText (clearTextRow));
    selectButton.addListener (this);
    clearButton.addListener (this);
}

XFileSelectionBox::~XFileSelectionBox()
{
    selectButton.removeListener (this);
    clearButton.removeListener (this);
}

void XFileSelectionBox::XsetEnabled (bool shouldBeEnabled)
{
    // The editor itself stays disabled in both states, so only its background tells them apart.
    nameEditor.setColour (juce::TextEditor::backgroundColourId, shouldBeEnabled ? enabledBackground : disabledBackground);
    selectButton.setEnabled (shouldBeEnabled);
    clearButton.setEnabled (shouldBeEnabled);
}

juce::Component* XFileSelectionBox::XgetComponent()
{
    return &container;
}

void XFileSelectionBox::XshowUndetermined()
{
    // The placeholder is stored as the name too, so any real file chosen next counts as a change.
    showFileName (undeterminedText);
}

void XFileSelectionBox::XsetFileName (const juce::String& newFileName)
{
    // While the box is undetermined the passed name is dropped and the placeholder stays.
    if (XisUndetermined())
        XshowUndetermined();
    else if (newFileName != fileName || fileName == undeterminedText)
        showFileName (newFileName);
}

void XFileSelectionBox::buttonClicked (juce::Button* clicked)
{
    if (clicked == &selectButton)
    {
        chooseFile();
    }
    else if (clicked == &clearButton)
    {
        showFileName ({});
        XnotifyPropertyDataChanged (juce::String());
    }
}

void XFileSelectionBox::chooseFile()
{
    const auto chosen = chooseFileToOpen (XTextLookup::XgetInstance().XgetMessageText (chooseTitleRow),
                                          juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                          filePattern);
    const auto path = chosen.getFullPathName();

    // Choosing the shown file again reports nothing. After a clear the stored name is empty, so
    // the same file can be chosen and reported once more.
    if (path.isEmpty() || ! chosen.existsAsFile() || path == undeterminedText || path == fileName)
        return;

    showFileName (path);
    XnotifyPropertyDataChanged (path);
}

void XFileSelectionBox::showFileName (const juce::String& newFileName)
{
    fileName = newFileName;
    nameEditor.setText (fileName, false);
}
