/*
 * Holds one current page size and a flag telling whether the user may type it, and derives the
 * display from both. XsetPageSizes loads the presets and decides between a preset and the custom
 * item. From then on a choice in the box or an accepted editor text changes the stored size, and
 * showSizes writes it back into both editors, so refused input disappears by itself. Cancelling
 * sets the size to 0 x 0 before the result goes out.
 */
#include "gui/widgets/XAsyncControlPageSizeDialog.h"

#include "gui/widgets/XLookAndFeel.h"

namespace
{
    const juce::Colour disabledEditorBackground { 0xff9a9a9a };
}

XAsyncControlPageSizeDialog::XAsyncControlPageSizeDialog()
{
    const juce::Font font (XLookAndFeel::fontHeightNormal);

    titleLabel.setJustificationType (juce::Justification::centredLeft);
    widthLabel.setJustificationType (juce::Justification::centredRight);
    heightLabel.setJustificationType (juce::Justification::centredRight);

    for (auto* label : { &titleLabel, &widthLabel, &heightLabel })
    {
        label->setFont (font);
        label->setColour (juce::Label::textColourId, frameColour);
        addAndMakeVisible (label);
    }

    sizeBox.setJustificationType (juce::Justification::centred);
    sizeBox.setColour (juce::ComboBox::backgroundColourId, editorBackground);
    sizeBox.addListener (this);
    addAndMakeVisible (sizeBox);

    for (auto* editor : { &widthEditor, &heightEditor })
    {
        editor->setFont (font);
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 180);
}

XAsyncControlPageSizeDialog::~XAsyncControlPageSizeDialog()
{
    sizeBox.removeListener (this);
    widthEditor.removeListener (this);
    heightEditor.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void XAsyncControlPageSizeDialog::XsetPageSizes (int width, int height, int count, const juce::StringArray& names,
                                                 const juce::Array<int>& widths, const juce::Array<int>& heights,
                                                 bool customAllowed)
{
    pageWidth = width;
    pageHeight = height;
    presetNames = names;
    presetWidths = widths;
    presetHeights = heights;
    // A count beyond the lists would read past their ends.
    presetCount = juce::jlimit (0, juce::jmin (names.size(), widths.size(), heights.size()), count);
    custom = false;

    // Also taken without presets when custom sizes are forbidden: the box is then emptied, custom
    // stays false and the editors stay locked.
    if (count > 0 || ! customAllowed)
    {
        sizeBox.clear (juce::dontSendNotification);

        // The item ID is the list position + 1, not the row in the box, so a skipped empty name
        // leaves a gap. Names "A", "", "C" get the IDs 1 and 3, and comboBoxChanged still finds
        // the size of "C" at index 2.
        for (int i = 0; i < presetCount; ++i)
            if (presetNames[i].isNotEmpty())
                sizeBox.addItem (presetNames[i], i + 1);

        if (customAllowed)
            sizeBox.addItem ("Custom Defined Size", customItemId);

        // 0 means no match. The loop stops at the first hit, so of two presets with the same size
        // the earlier one is chosen; unnamed presets are passed over because they have no item to
        // select.
        int matching = 0;

        for (int i = 0; i < presetCount && matching == 0; ++i)
            if (presetWidths[i] == width && presetHeights[i] == height && presetNames[i].isNotEmpty())
                matching = i + 1;

        // When custom sizes are not allowed, matching stays 0 and the box shows no selection,
        // though the editors still show the given size.
        if (matching == 0 && customAllowed)
        {
            matching = customItemId;
            custom = true;
        }

        sizeBox.setSelectedId (matching, juce::dontSendNotification);
    }
    else
    {
        custom = true;
    }

    // Comes last because it reads custom, which the branches above settle.
    showSizes (juce::dontSendNotification);
}

int XAsyncControlPageSizeDialog::XparseSize (const juce::String& text)
{
    // Only plain digits pass, so "-300", "300.5" and " 300" are all refused.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return 0;

    // Leading zeros are cut before the length is checked: "00300" counts as three digits and gives
    // 300. More than four digits exceed largestSize in any case, and refusing them here keeps
    // getIntValue from overflowing. "000" becomes empty, reads as 0 and fails the range check.
    const auto digits = text.trimCharactersAtStart ("0");

    if (digits.length() > 4)
        return 0;

    const auto size = digits.getIntValue();
    return (size >= smallestSize && size <= largestSize) ? size : 0;
}

int XAsyncControlPageSizeDialog::getDismissResult()
{
    // Shared by the Cancel button and the window's close button, so that both leave the same 0 x 0
    // for the caller.
    pageWidth = 0;
    pageHeight = 0;
    return resultCancel;
}

void XAsyncControlPageSizeDialog::paint (juce::Graphics& g)
{
    XpaintFramedBackground (g, getLocalBounds());
}

void XAsyncControlPageSizeDialog::resized()
{
    // At the default width of 400 this gives w = 340, x = 30 and q = 85, which puts the width
    // editor at 115 and the height editor at 285.
    const auto w = juce::jmin (getWidth() - 60, 400);
    const auto x = (getWidth() - w) / 2;
    const auto q = w / 4;

    titleLabel.setBounds (x, 20, w, 20);
    sizeBox.setBounds (x, 45, w, 20);
    widthLabel.setBounds (x, 85, q, 20);
    widthEditor.setBounds (x + q, 85, q, 20);
    heightLabel.setBounds (x + 2 * q, 85, q, 20);
    heightEditor.setBounds (x + 3 * q, 85, q, 20);
    XplaceTwoButtons (okButton, cancelButton, getWidth(), getHeight());
}

void XAsyncControlPageSizeDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, resultOk);
    else if (button == &cancelButton)
        XendDialog (*this, getDismissResult());
}

void XAsyncControlPageSizeDialog::comboBoxChanged (juce::ComboBox*)
{
    const auto id = sizeBox.getSelectedId();
    // Choosing the custom item keeps the stored size as the starting point for typing, since only
    // preset IDs overwrite it below.
    custom = (id == customItemId);

    if (id >= 1 && id <= presetCount)
    {
        pageWidth = presetWidths[id - 1];
        pageHeight = presetHeights[id - 1];
    }

    showSizes (juce::sendNotification);
}

void XAsyncControlPageSizeDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    acceptEditor (editor);
}

void XAsyncControlPageSizeDialog::textEditorFocusLost (juce::TextEditor& editor)
{
    acceptEditor (editor);
}

void XAsyncControlPageSizeDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    showSizes (juce::dontSendNotification);
}

void XAsyncControlPageSizeDialog::acceptEditor (juce::TextEditor& editor)
{
    // A refused text gives 0 and leaves the stored value alone. The refresh below then shows that
    // value again, and also tidies accepted input: "0300" turns into "300".
    if (const auto size = XparseSize (editor.getText()); size > 0)
        (&editor == &widthEditor ? pageWidth : pageHeight) = size;

    showSizes (juce::dontSendNotification);
}

void XAsyncControlPageSizeDialog::showSizes (juce::NotificationType notification)
{
    widthEditor.setText (juce::String (pageWidth), notification == juce::sendNotification);
    heightEditor.setText (juce::String (pageHeight), notification == juce::sendNotification);

    for (auto* editor : { &widthEditor, &heightEditor })
    {
        // Typing is possible only in custom mode; with a preset the editors merely display its
        // size.
        editor->setEnabled (custom);
        editor->setColour (juce::TextEditor::backgroundColourId, custom ? editorBackground : disabledEditorBackground);
    }
}
