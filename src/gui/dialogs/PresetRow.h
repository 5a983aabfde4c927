#pragma once

#include "gui/widgets/XTextEditor.h"

class XProjectPreset;

/**
    The controls of one preset number on the presets screen: the number
    label ("Preset n :", 1-based), the name field, the mute toggle and the
    "Details", "Copy to" and "Delete" buttons. The row places them on the
    screen, which listens to them; it shows one of three looks.

    Owned by XConsolePresetManagerScreen, whose children its controls are.
    Message thread only.
*/
class PresetRow
{
public:
    /** Makes the controls of preset number, adds them to the screen hidden
        as an empty row, and registers the screen with them. */
    PresetRow (int number, juce::Component& screen, juce::Button::Listener& buttonListener,
               juce::TextEditor::Listener& editorListener);
    ~PresetRow();

    /** A preset's look: black number, its name and mute flag editable, the
        three buttons shown and enabled. */
    void showFilled (const XProjectPreset& preset);

    /** A free number's look: grey number, empty name and toggle off, all
        disabled; the three buttons hidden. */
    void showEmpty();

    /** The look right after a delete: as empty, but the disabled buttons stay in view. */
    void showDeleted();

    void setCopyEnabled (bool shouldBeEnabled)          { copyButton.setEnabled (shouldBeEnabled); }

    /** Sets the toggle without telling the screen. */
    void setMuteState (bool state)                      { muteToggle.setToggleState (state, juce::dontSendNotification); }

    /** Whether the control is one of this row's. */
    bool owns (const juce::Component* control) const noexcept;

    juce::Label& getNumberLabel() noexcept              { return numberLabel; }
    juce::TextEditor& getNameEditor() noexcept          { return nameEditor; }
    juce::ToggleButton& getMuteToggle() noexcept        { return muteToggle; }
    juce::TextButton& getDetailsButton() noexcept       { return detailsButton; }
    juce::TextButton& getCopyButton() noexcept          { return copyButton; }
    juce::TextButton& getDeleteButton() noexcept        { return deleteButton; }

    static inline const juce::Colour presetNumberColour { 0xff000000 };
    static inline const juce::Colour freeNumberColour { 0xff555555 };
    static inline const juce::Colour deleteButtonColour { 0xffffc0cb };

private:
    void showCleared (bool keepButtonsInView);

    juce::Button::Listener& buttonListener;
    juce::TextEditor::Listener& editorListener;

    juce::Label numberLabel;
    XTextEditor nameEditor;
    juce::ToggleButton muteToggle;
    juce::TextButton detailsButton, copyButton, deleteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetRow)
};
