/*
 * Edits how much drawing is simplified and which font the current language uses. The two parts
 * work differently: a simplification choice goes into the settings record at once, while a face or
 * size is only previewed until the apply button writes it. Restoring lets the record pick its
 * preferred font instead. After either button, the old and new font are compared to decide whether
 * the windows need a new layout, and the controls are filled from the record again.
 */
#include "app/XConsolePreferenceEditingScreen.h"

#include "app/PreferenceScreenLook.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/WindowRelayout.h"
#include "gui/widgets/XBaseDialog.h"

namespace
{
    constexpr int previewTextRow = 127;

    using PreferenceScreenLook::text;

    enum Row
    {
        designEditingRow = 378,
        simplificationRow = 383,
        fullDrawRow = 386,
        moreThanFiveRow = 387,
        moreThanTenRow = 388,
        fontSelectionRow = 413,
        faceRow = 414,
        sizeRow = 415,
        largeRow = 416,
        mediumRow = 417,
        smallRow = 418,
        applyRow = 419,
        restoreRow = 420,
        extraLargeRow = 425,
        hugeRow = 865,
        normalRow = 866
    };

    // The numbers are the values of simplifyCount, where 0 selects full drawing.
    std::vector<PreferenceChoiceBox::Choice> simplifications()
    {
        return { { text (moreThanFiveRow), 5 }, { text (moreThanTenRow), 10 }, { text (fullDrawRow), 0 } };
    }

    // The numbers are the stored sizes and do not follow the order on view: extra large is 4 and
    // large 5, but normal is 1. Choices must therefore be found by value, not by position.
    std::vector<PreferenceChoiceBox::Choice> fontSizes()
    {
        return { { text (hugeRow), 0 }, { text (extraLargeRow), 4 }, { text (largeRow), 5 },
                 { text (normalRow), 1 }, { text (mediumRow), 2 }, { text (smallRow), 3 } };
    }

    XSystemSettings& settings() { return XSystemSettings::XgetSystemSettings(); }

    // Null when the current look and feel is of another type or there is none; callers have to
    // check.
    XLookAndFeel* systemLookAndFeel() { return dynamic_cast<XLookAndFeel*> (settings().XgetLookAndFeel()); }

    /** The slot of the font settings that belongs to the current language. */
    size_t languageSlot()
    {
        // A language outside 0 to XnumLanguages - 1 uses slot 0, which keeps the index within the
        // languages.
        return (size_t) (juce::isPositiveAndBelow (settings().language, XUtility::XnumLanguages) ? settings().language : 0);
    }

    // Refers to the record's own string, so the result changes when the font of this language
    // does.
    const juce::String& languageFace() { return settings().fontNames[languageSlot()]; }
    int languageSize()                 { return settings().fontSizes[languageSlot()]; }
}

XConsolePreferenceEditingScreen::XConsolePreferenceEditingScreen()
    : simplificationBox (simplifications()), sizeBox (fontSizes())
{
    using namespace PreferenceScreenLook;

    setUpLabel (simplificationLabel, text (simplificationRow));
    setUpLabel (faceLabel, text (faceRow));
    setUpLabel (sizeLabel, text (sizeRow));
    applyButton.setButtonText (text (applyRow));
    restoreButton.setButtonText (text (restoreRow));
    setUpLabel (previewLabel, XTextLookup::XgetInstance().XgetMessageText (previewTextRow),
                juce::Justification::centredLeft);

    if (auto* offering = systemLookAndFeel())
    {
        const auto& faces = offering->XgetFontList();

        // Item identifiers start at 1 because a combo box reserves 0 for no selection. Empty names
        // are skipped without renumbering the rest.
        for (int i = 0; i < faces.size(); ++i)
            if (faces[i].isNotEmpty())
                faceBox.addItem (faces[i], i + 1);
    }

    faceBox.setColour (juce::ComboBox::backgroundColourId, XBaseDialog::editorBackground);
    // A face missing from the list still appears as text, though applyFont will not set it.
    faceBox.setText (languageFace(), juce::dontSendNotification);

    for (auto* label : { &simplificationLabel, &faceLabel, &sizeLabel, &previewLabel })
        addAndMakeVisible (label);

    for (auto* box : { static_cast<juce::ComboBox*> (&simplificationBox), &faceBox, static_cast<juce::ComboBox*> (&sizeBox) })
    {
        box->addListener (this);
        addAndMakeVisible (box);
    }

    // There is nothing to apply until comboBoxChanged finds a font that differs from the record's.
    applyButton.setEnabled (false);

    for (auto* button : { &applyButton, &restoreButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (430, fontTop + 270);
}

XConsolePreferenceEditingScreen::~XConsolePreferenceEditingScreen()
{
    for (auto* box : { static_cast<juce::ComboBox*> (&simplificationBox), &faceBox, static_cast<juce::ComboBox*> (&sizeBox) })
        box->removeListener (this);

    applyButton.removeListener (this);
    restoreButton.removeListener (this);
}

void XConsolePreferenceEditingScreen::XshowSettings()
{
    simplificationBox.selectValue (settings().simplifyCount, juce::dontSendNotification);
    faceBox.setText (languageFace(), juce::dontSendNotification);
    sizeBox.selectValue (languageSize(), juce::dontSendNotification);
    // The boxes above were set silently, so comboBoxChanged does not update the preview.
    previewFont (languageFace(), languageSize());

    setBounds (0, 0, getWidth(), fontTop + 270);
}

void XConsolePreferenceEditingScreen::previewFont (const juce::String& face, int size)
{
    const auto height = XLookAndFeel::XgetFontHeightForSize (size);
    // Without a face name the default font is shown at the chosen height.
    previewLabel.setFont (face.isEmpty() ? juce::Font (height) : juce::Font (face, height, juce::Font::plain));
}

void XConsolePreferenceEditingScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &simplificationBox)
    {
        // Choosing the present value again does not mark the record changed.
        if (const auto value = simplificationBox.getSelectedValue(); value && *value != settings().simplifyCount)
        {
            settings().simplifyCount = *value;
            settings().changed = true;
        }

        return;
    }

    const auto face = faceBox.getText();
    // With no size selected the current one stands in, so a missing selection does not count as a
    // difference.
    const auto size = sizeBox.getSelectedValue().value_or (languageSize());

    // Going back to the stored face and size disables the button again.
    applyButton.setEnabled (face != languageFace() || size != languageSize());
    previewFont (face, size);
}

void XConsolePreferenceEditingScreen::buttonClicked (juce::Button* button)
{
    // A copy, not a reference: the calls below may change the record's string, and a reference
    // would then compare equal to itself and skip the new layout.
    const auto face = languageFace();
    const auto size = languageSize();

    if (button == &applyButton)
        applyFont();
    else if (button == &restoreButton && systemLookAndFeel() != nullptr)
        settings().XpickPreferredFont();

    // Every window takes the new font at once, as a resize would lay it out.
    if (languageFace() != face || languageSize() != size)
        WindowRelayout::layOutAndRepaintEveryWindow();

    // Drops choices that were not taken over, such as a face applyFont refused, and puts the
    // record's values back on view.
    XshowSettings();
}

void XConsolePreferenceEditingScreen::applyFont()
{
    auto* offering = systemLookAndFeel();

    if (offering == nullptr)
        return;

    const auto face = faceBox.getText();

    // Only a face the look and feel offers is set, so a leftover name in the box cannot get into
    // the record.
    if (face.isNotEmpty() && face != languageFace() && offering->XgetFontList().contains (face))
        settings().XsetFontName (face);

    // Independent of the face: a size is still applied when the face was refused or unchanged.
    if (const auto size = sizeBox.getSelectedValue(); size && *size != languageSize())
        settings().XsetFontSize (*size);
}

void XConsolePreferenceEditingScreen::paint (juce::Graphics& g)
{
    const auto width = getWidth();

    g.fillAll (XBaseDialog::backgroundColour);
    XBaseDialog::XpaintGroupBox (g, width, editingTop, 55, text (designEditingRow));
    XBaseDialog::XpaintGroupBox (g, width, fontTop, 165, text (fontSelectionRow));

    g.setColour (juce::Colours::black);
    // The frame lies 5 outside the preview label on the left and right; both must move together
    // with the label's bounds in resized.
    g.drawRoundedRectangle (juce::Rectangle<int> (190, fontTop + 70, width - 340, 80).toFloat(), 5.0f, 1.0f);
}

void XConsolePreferenceEditingScreen::resized()
{
    const auto width = getWidth();
    const auto y1 = editingTop;
    const auto y2 = fontTop;

    simplificationLabel.setBounds (70, y1 + 20, 120, 20);
    faceLabel.setBounds (70, y2 + 20, 120, 20);
    sizeLabel.setBounds (70, y2 + 45, 120, 20);

    simplificationBox.setBounds (190, y1 + 20, width - 260, 20);
    // Ends at width - 150, 10 before the buttons, while the simplification box runs on to width -
    // 70, where the buttons end.
    faceBox.setBounds (190, y2 + 20, width - 340, 20);
    sizeBox.setBounds (190, y2 + 45, width - 340, 20);

    restoreButton.setBounds (width - 140, y2 + 20, 70, 20);
    applyButton.setBounds (width - 140, y2 + 70, 70, 20);
    previewLabel.setBounds (195, y2 + 70, width - 350, 80);
}
