#pragma once

#include "app/PreferenceChoiceBox.h"

/**
    The "General" page of the preferences: region and language (used from
    the next start), the version and data folder, skipping the Dante
    configuration, showing the start-up dialog, the network condition and
    how often third-party devices are read.

    Every change goes straight into the settings record and marks it
    changed; the dialog's "Done" saves it. The screen keeps no copy of the
    settings: XshowSettings shows what the record holds. A stored value the
    lists do not offer shows no choice and stays stored.

    Owned by XConsolePreferenceDialog. Message thread only.
*/
class XConsolePreferenceGeneralScreen : public juce::Component,
                                        public juce::ComboBox::Listener,
                                        public juce::Button::Listener
{
public:
    XConsolePreferenceGeneralScreen();
    ~XConsolePreferenceGeneralScreen() override;

    /** Shows the settings record without reporting changes, and takes the
        height of the content. */
    void XshowSettings();

    //==============================================================================
    juce::ComboBox& getRegionBox() noexcept              { return regionBox; }
    juce::ComboBox& getLanguageBox() noexcept            { return languageBox; }
    PreferenceChoiceBox& getNetworkBox() noexcept        { return networkBox; }
    PreferenceChoiceBox& getSynchronisationBox() noexcept { return synchronisationBox; }
    juce::ToggleButton& getSkipDanteToggle() noexcept    { return skipDanteToggle; }
    juce::ToggleButton& getStartupToggle() noexcept      { return startupToggle; }
    juce::Label& getSkipDanteNote() noexcept             { return skipDanteNote; }
    juce::Label& getVersionLabel() noexcept              { return versionLabel; }
    juce::Label& getDataFolderLabel() noexcept           { return dataFolderLabel; }

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    static constexpr int generalTop = 10;
    static constexpr int networkTop = 250;

    juce::Label regionLabel, languageLabel, versionCaption, dataFolderCaption, skipDanteLabel, startupLabel,
                networkLabel, synchronisationLabel;
    juce::ComboBox regionBox, languageBox;
    juce::Label versionLabel, dataFolderLabel;
    juce::ToggleButton skipDanteToggle;
    juce::Label skipDanteNote;
    juce::ToggleButton startupToggle;
    juce::Label restartNote;
    PreferenceChoiceBox networkBox;
    PreferenceChoiceBox synchronisationBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePreferenceGeneralScreen)
};
