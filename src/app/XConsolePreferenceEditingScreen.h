#pragma once

#include "app/PreferenceChoiceBox.h"

class XLookAndFeel;

/**
    The "Look & Feel" page of the preferences: how many selected objects the
    design editors still draw in full while moving them, and the font face
    and size of the current interface language, with a preview.

    The simplification choice goes straight into the settings record and
    marks it changed. A font choice is only previewed until "Apply Font"
    (enabled while the choice differs from the stored one) makes it current
    through the settings record; "Restore Default" takes the look-and-feel's
    preferred font. Without a look-and-feel the font list is empty and both
    buttons only show the settings again; a face the look-and-feel does not
    offer is never applied.

    Owned by XConsolePreferenceDialog. Message thread only.
*/
class XConsolePreferenceEditingScreen : public juce::Component,
                                        public juce::ComboBox::Listener,
                                        public juce::Button::Listener
{
public:
    XConsolePreferenceEditingScreen();
    ~XConsolePreferenceEditingScreen() override;

    /** Shows the settings record without reporting changes, previews the
        stored font and takes the height of the content. */
    void XshowSettings();

    //==============================================================================
    PreferenceChoiceBox& getSimplificationBox() noexcept { return simplificationBox; }
    juce::ComboBox& getFaceBox() noexcept                 { return faceBox; }
    PreferenceChoiceBox& getSizeBox() noexcept            { return sizeBox; }
    juce::Label& getPreviewLabel() noexcept               { return previewLabel; }
    juce::TextButton& getApplyButton() noexcept           { return applyButton; }
    juce::TextButton& getRestoreButton() noexcept         { return restoreButton; }

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void previewFont (const juce::String& face, int size);
    void applyFont();

    static constexpr int editingTop = 10;
    static constexpr int fontTop = 75;

    juce::Label simplificationLabel, faceLabel, sizeLabel;
    PreferenceChoiceBox simplificationBox;
    juce::ComboBox faceBox;
    PreferenceChoiceBox sizeBox;
    juce::Label previewLabel;
    juce::TextButton applyButton;
    juce::TextButton restoreButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePreferenceEditingScreen)
};
