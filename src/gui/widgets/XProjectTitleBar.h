#pragma once

#include "gui/widgets/ShortenedTextTips.h"
#include "gui/widgets/XTitleBar.h"

/**
    The title bar of the project panel: the project's title on a rounded
    field, its mode (design or online control) with a button that switches
    it, the project's preset list with the active preset, and its own close,
    save, tile, tile-resume, mute and unmute buttons. Clicks, preset picks and
    zoom changes go to the XTitleBarListener objects as on every title bar;
    the mode button reports index modeButton.

    Only the close button shows at first; XshowButton adds the others
    (tile and tile resume, mute and unmute each replace the other) and lays the
    bar out again. Without a network the mode button never shows: the
    offline flag of the settings is read once, when the bar is made.

    The preset list's changes arrive asynchronously, also those the bar makes
    itself, and are reported only when they change the active preset.

    On a bar too narrow for that layout (beside two wide side columns), the
    controls line up from the left instead: the mode button, the title's field
    and the preset list share the room, each up to its usual width, and the
    bar's tooltip tells the whole title.
    Message thread only.
*/
class XProjectTitleBar : public XTitleBar,
                         private juce::ComboBox::Listener
{
public:
    /** The mode button's reported index. */
    static constexpr int modeButton = 12;

    /** The preset slots of a project, and the preset list's first item ("Select Preset"). */
    static constexpr int numPresets = 200;
    static constexpr int firstItemId = 201;

    XProjectTitleBar();

    /** Colours and words the mode label, the mode button and the title field
        for online control (true) or design mode. */
    void XsetOnlineMode (bool online);

    /** Fills the preset list from a table of numPresets names (entry j - 1
        names preset j; the table and its entries may be null, empty names are
        left out) and selects the active preset (0-199). A list without names
        offers only "No Preset Defined", and its selection then reports the
        first item once: no preset is active. */
    void XsetPresetList (const juce::String* const* presetNames, int activePreset);

    /** Selects the first item; the change reports it, asynchronously, when a preset was active. */
    void XclearPresetSelection();

    /** Shows the preset given (0-199; any other number: none) as the active one
        without reporting it, as when a pick the devices did not take is taken back. */
    void XshowActivePreset (int preset);

    /** A recall of the preset (0-199) waits for the devices' word: the list
        shows the preset's entry marked as waiting and takes no pick until
        XshowActivePreset or XshowPartlyTakenPreset says how it ended. */
    void XshowPendingPreset (int preset);

    /** Some devices took the preset (0-199) and those named did not: the list
        shows the preset's entry with their names (the whole text as its
        tooltip) and no preset as active, so that picking the preset again
        asks the devices again. */
    void XshowPartlyTakenPreset (int preset, const juce::StringArray& devicesThatDidNotTakeIt);

    /** Whether the list shows a recall's wait or a partly taken preset. */
    bool showsRecallState() const noexcept              { return showingRecallState; }

    /** The text the preset list shows now. */
    juce::String getPresetListText() const              { return presetList.getText(); }

    /** The caption before the preset list: "Active Preset :", or "No Active
        Preset :" while no preset is active. */
    juce::String getActivePresetCaption() const;

    /** Index 1 adds the save button; 4, 5, 6 and 7 add the tile, tile-resume,
        mute or unmute button, removing its partner. Other indices only lay out. */
    void XshowButton (int buttonIndex) override;
    void XhideButton (int buttonIndex) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The title (and the texts cut to fit) under the mouse. */
    juce::String getTooltip() override;

    /** True when the bar is too narrow for its full layout. */
    bool isNarrow() const noexcept;

    /** The box the project's title is written in; empty when the bar has no room for it. */
    juce::Rectangle<int> getTitleTextArea() const;

private:
    /** Active-preset values beside the preset indices 0-199. */
    static constexpr juce::uint16 noActivePreset = 200;
    static constexpr juce::uint16 unsetPreset = 1000;

    void comboBoxChanged (juce::ComboBox*) override;

    /** The list shows this text with no entry selected (a recall's state), or
        leaves that state again when empty. */
    void showRecallState (const juce::String& text);

    juce::ImageButton* ownButton (int buttonIndex);
    int indexOf (juce::Button* button);
    bool isShown (juce::Component& button) const { return button.getParentComponent() == this; }

    /** The width of the mode label's area on the left; the title field lies between two of them. */
    int sideWidth() const { return (int) (getWidth() * 0.18); }

    juce::String getTitleLine() const;
    void layOutFromTheLeft (int rightEdge);
    /** How wide the title's field must be for the title at this font height. */
    int titleFieldWidth (float fontHeight) const;
    void paintNarrowTitle (juce::Graphics& g);

    juce::ImageButton closeImageButton, saveImageButton, muteImageButton, unmuteImageButton,
                      tileImageButton, tileResumeImageButton;
    juce::TextButton modeTextButton;
    juce::Label modeLabel;
    juce::ComboBox presetList;
    bool online = false;
    juce::uint16 activePreset = unsetPreset;
    bool showingRecallState = false;
    ShortenedTextTips textTips;
    juce::Rectangle<int> narrowTitleField;   ///< where a narrow bar writes the title; empty when no room

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectTitleBar)
};
