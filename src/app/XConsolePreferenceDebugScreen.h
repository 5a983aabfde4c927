#pragma once

#include "app/PreferenceChoiceBox.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The "Debug Info" page of the preferences: the log level of this run
    (never stored), where the log file is written, writing the log to its
    file (LOG_TO_FILE), generating DSP debug data (LOG_DSP_DEBUG), and the
    release notes in a scrolling read-only text.

    The toggles go straight into the settings record and mark it changed;
    the dialog's "Done" saves it. Owned by XConsolePreferenceDialog.
    Message thread only.
*/
class XConsolePreferenceDebugScreen : public juce::Component,
                                      public juce::ComboBox::Listener,
                                      public juce::Button::Listener
{
public:
    XConsolePreferenceDebugScreen();
    ~XConsolePreferenceDebugScreen() override;

    /** Shows the settings record and the current log level (the level box
        announces its choice asynchronously), lays the release notes out and
        takes the height of the content. */
    void XshowSettings();

    //==============================================================================
    PreferenceChoiceBox& getLevelBox() noexcept     { return levelBox; }
    juce::Label& getLocationLabel() noexcept        { return locationLabel; }
    juce::ToggleButton& getLogToFileToggle() noexcept { return logToFileToggle; }
    juce::ToggleButton& getDSPDebugToggle() noexcept  { return dspDebugToggle; }
    juce::Label& getReleaseNotesLabel() noexcept    { return releaseNotesLabel; }

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void layOutReleaseNotes();

    static constexpr int debugTop = 10;
    static constexpr int releaseTop = 175;

    juce::Label levelLabel, locationCaption, logToFileLabel, dspDebugLabel;
    PreferenceChoiceBox levelBox;
    juce::Label locationLabel;
    juce::ToggleButton logToFileToggle, dspDebugToggle;
    juce::Label warningLabel;
    XScrollWindow releaseNotesWindow;
    juce::Label releaseNotesLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePreferenceDebugScreen)
};
