#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XTextEditor.h"

class XProjectPresetContainer;

/**
    Creates one project preset: the user picks a free preset number, types a
    name no preset has and chooses whether device audio is muted while the
    preset is applied. The dialog adds the preset to the container itself;
    the caller then fills it with values.

    A caller registers as a result listener, prepares the dialog with
    XsetPresetList and launches it (resizable, Escape closes). "Ok" (or
    Return in the name field) ends it with the new preset's number, or with
    -1 when the container refused the preset; "Cancel" ends it with -1.
    Escape and the close button end it with the framework's 0, which is no
    preset number: callers act on XgetCreatedPreset, never on the result.

    Input errors keep the dialog open with a warning. The mute choice is kept
    from one use to the next. One instance for the process. Message thread only.
*/
class XConsoleNewPresetDialog : public XBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener,
                                public juce::TextEditor::Listener,
                                public XDialogInstance<XConsoleNewPresetDialog>
{
public:
    XConsoleNewPresetDialog();
    ~XConsoleNewPresetDialog() override;

    /** Prepares one use: offers the numbers below slotCount that have no
        preset name (shown 1-based), selects the first and proposes "Preset "
        and its shown number (0 when none is free). With a null container only
        the container and the count are taken. */
    void XsetPresetList (XProjectPresetContainer* container, int slotCount, const juce::String& prompt);

    /** The number of the preset this use created, or -1. */
    int XgetCreatedPreset() const noexcept          { return createdPreset; }

    juce::ComboBox& getNumberChoice() noexcept      { return numberChoice; }
    juce::TextEditor& getNameEditor() noexcept      { return nameEditor; }
    juce::ToggleButton& getMuteToggle() noexcept    { return muteToggle; }
    juce::Button& getOkButton() noexcept            { return okButton; }
    juce::Button& getCancelButton() noexcept        { return cancelButton; }
    juce::Label& getPromptLabel() noexcept          { return promptLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

private:
    void confirm();
    bool isNameTaken (const juce::String& name) const;

    XProjectPresetContainer* container = nullptr;
    int slotCount = 0;
    int createdPreset = -1;

    juce::Label promptLabel, numberLabel, nameLabel;
    juce::ComboBox numberChoice;
    XTextEditor nameEditor;
    juce::ToggleButton muteToggle;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleNewPresetDialog)
};
