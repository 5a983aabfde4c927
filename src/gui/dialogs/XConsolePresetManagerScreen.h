#pragma once

#include "gui/dialogs/PresetRow.h"
#include "gui/widgets/XModalDialogResultListener.h"

class XProjectContainer;
class XProjectPresetContainer;

/**
    The 200 preset numbers of the open project as fixed rows: each number
    that holds a project preset can be renamed, have its mute flag switched,
    its stored values shown, be copied to a free number or be deleted; free
    numbers are disabled. Every change goes into the project at once and
    marks it modified.

    A name is taken when Return is pressed in its field or the field loses
    the focus. "Details" opens the preset detail dialog (result identifier
    3); "Copy to" opens the new-preset dialog (identifier 2), which creates
    the target preset, and copies the source's module values into it in
    every DSP device when that dialog reports the preset it created. The
    screen is a result listener only while one of these dialogs is open.

    Errors are shown as warnings and change nothing; a delete that the
    devices refuse after the container removed the preset refreshes every
    row, so no row shows a preset that is gone.

    Owned by XConsolePresetManagerDialog; the project and its preset
    container are not owned. Message thread only.
*/
class XConsolePresetManagerScreen : public XModalDialogResultListener,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener
{
public:
    static constexpr int numRows = 200;
    static constexpr int newPresetResultId = 2;
    static constexpr int presetDetailResultId = 3;

    XConsolePresetManagerScreen();
    ~XConsolePresetManagerScreen() override;

    /** Keeps both (not owned); with a container, shows its presets. */
    void XsetProject (XProjectContainer* project, XProjectPresetContainer* presetContainer);

    //==============================================================================
    /** Shows every row as filled or empty from the container, then XupdateCopyButtons. */
    void XrefreshPresetList();

    /** With all 200 numbers taken no "Copy to" is enabled; otherwise exactly those of taken numbers. */
    void XupdateCopyButtons();

    /** Renames preset i, or adds it (mute flag on) when i is free. Refused
        with a warning: no container or i above 199 (86), an empty text (87,
        the stored name stays), another preset's name (88). */
    void XcommitPresetName (int i, const juce::String& text);

    /** Sets preset i's mute flag; 86 when there is no preset i. */
    void XsetPresetMuteFlag (int i, bool state);

    /** Asks, then removes preset i from the container and from every DSP
        device; 86 when there is no preset i, 92 when a removal fails. */
    void XdeletePreset (int i);

    /** Opens the detail dialog on preset i; nothing without a project. */
    void XshowPresetDetails (int i);

    /** Opens the new-preset dialog to copy preset i; nothing without preset i. */
    void XopenCopyPresetDialog (int i);

    /** The copy dialog's end: copies the source into the preset the dialog
        created (262 when its number is 70 or more), or warns with 93. Any
        result of the detail dialog only unregisters the screen. */
    void XmodalDialogResultCallback (int resultId, int result) override;

    //==============================================================================
    PresetRow& getRow (int i) noexcept                  { return *rows.getUnchecked (i); }
    juce::Label& getNameHeader() noexcept               { return nameHeader; }
    juce::Label& getMuteHeader() noexcept               { return muteHeader; }
    int getCopySource() const noexcept                  { return copySource; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

private:
    int rowOf (const juce::Component* control) const;
    XProjectPreset* presetAt (int i) const;
    void commitFromEditor (juce::TextEditor& editor);
    void copyInto (int target);
    void markProjectModified();

    XProjectContainer* project = nullptr;
    XProjectPresetContainer* presetContainer = nullptr;
    int copySource = -1;
    bool committingName = false;

    juce::Label nameHeader, muteHeader;
    juce::OwnedArray<PresetRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePresetManagerScreen)
};
