/*
 * Turns events from the preset rows into changes to the project. An event is traced to its row by
 * rowOf, and the row index doubles as the preset number under which presetAt looks the preset up
 * afresh. A handler that succeeds updates its row and the copy buttons and then marks the project
 * modified. Copying is split over two calls: XopenCopyPresetDialog stores copySource and registers
 * for the result, and XmodalDialogResultCallback completes the copy and clears the source.
 */
#include "gui/dialogs/XConsolePresetManagerScreen.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XConsolePresetDetailDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int nameHeaderTextRow = 304;
    constexpr int muteHeaderTextRow = 305;
    constexpr int detailsTitleRow = 553;
    constexpr int copyTitleRow = 308;
    constexpr int copyPromptRow = 310;

    constexpr int invalidNumberMessage = 86;
    constexpr int emptyNameMessage = 87;
    constexpr int duplicateNameMessage = 88;
    constexpr int deleteQuestionMessage = 91;
    constexpr int deleteFailedMessage = 92;
    constexpr int copyFailedMessage = 93;
    constexpr int beyondSeventyMessage = 262;

    // Some devices hold only this many presets; a copy to a higher number skips them.
    constexpr int smallDevicePresetCount = 70;

    void warn (int messageRow)
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (messageRow));
    }

    // Shows the number one higher than the index: index 4 with the name Hall gives "(5) - Hall".
    juce::String presetTitle (int i, const XProjectPreset& preset)
    {
        return "(" + juce::String (i + 1) + ") - " + preset.XgetName();
    }
}

XConsolePresetManagerScreen::XConsolePresetManagerScreen()
{
    const juce::Font font (XLookAndFeel::fontHeightNormal);

    nameHeader.setText (XUtility::XgetGUIText (nameHeaderTextRow), juce::dontSendNotification);
    muteHeader.setText (XUtility::XgetGUIText (muteHeaderTextRow), juce::dontSendNotification);
    nameHeader.setBounds (125, 10, 300, 20);
    muteHeader.setBounds (430, 10, 80, 20);

    for (auto* header : { &nameHeader, &muteHeader })
    {
        header->setFont (font);
        header->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (header);
    }

    // Row i stands for preset number i as long as the screen lives, which is why rowOf's result
    // can be used as a preset number.
    for (int i = 0; i < numRows; ++i)
        rows.add (new PresetRow (i, *this, *this, *this));

    setSize (650, 5050);
}

XConsolePresetManagerScreen::~XConsolePresetManagerScreen()
{
    // A dialog launched from here may still be open, and its result must not reach a destroyed
    // screen.
    XModalDialogResultListener::XremoveListener (this);
    // With both pointers null presetAt finds nothing, so an event raised while the rows are torn
    // down cannot change the project.
    project = nullptr;
    presetContainer = nullptr;

    for (auto* row : rows)
        row->showEmpty();

    rows.clear();
}

void XConsolePresetManagerScreen::XsetProject (XProjectContainer* projectToShow, XProjectPresetContainer* presets)
{
    project = projectToShow;
    presetContainer = presets;

    if (presetContainer != nullptr)
        XrefreshPresetList();
}

//==============================================================================
void XConsolePresetManagerScreen::XrefreshPresetList()
{
    for (int i = 0; i < numRows; ++i)
    {
        if (auto* preset = presetAt (i))
            getRow (i).showFilled (*preset);
        else
            getRow (i).showEmpty();
    }

    XupdateCopyButtons();
}

// Needs two passes, because each button depends on the state of all rows. With presets 3 and 7
// taken, just those two can be copied; once the last free number is used there is no target left
// and even they are disabled.
void XConsolePresetManagerScreen::XupdateCopyButtons()
{
    juce::Array<bool> taken;

    for (int i = 0; i < numRows; ++i)
        taken.add (presetAt (i) != nullptr);

    const bool allTaken = ! taken.contains (false);

    for (int i = 0; i < numRows; ++i)
        getRow (i).setCopyEnabled (taken[i] && ! allTaken);
}

// Range, empty text and duplicates are checked before the container is touched, so a refused name
// changes nothing stored. Row i is left out of the duplicate search, so committing an unchanged
// name is accepted, as happens when Return is pressed and the field then loses the focus.
void XConsolePresetManagerScreen::XcommitPresetName (int i, const juce::String& text)
{
    if (presetContainer == nullptr || i < 0 || i >= numRows)
    {
        warn (invalidNumberMessage);
        return;
    }

    if (text.isEmpty())
    {
        warn (emptyNameMessage);
        return;
    }

    for (int j = 0; j < numRows; ++j)
    {
        auto* other = j != i ? presetAt (j) : nullptr;

        // The comparison is exact, including case: "Hall" and "hall" can exist side by side.
        if (other != nullptr && other->XgetName() == text)
        {
            warn (duplicateNameMessage);
            return;
        }
    }

    if (presetAt (i) == nullptr)
    {
        // i is between 0 and 199 here, so the cast to uint16 keeps its value.
        if (! presetContainer->XaddProjectPresetData ((juce::uint16) i, text, true))
        {
            warn (invalidNumberMessage);
            return;
        }

        // The preset is looked up again because it did not exist before the add.
        getRow (i).showFilled (*presetAt (i));
    }
    else if (! presetContainer->XmodifyProjectPresetName ((juce::uint16) i, text))
    {
        warn (invalidNumberMessage);
        return;
    }

    XupdateCopyButtons();
    markProjectModified();
}

void XConsolePresetManagerScreen::XsetPresetMuteFlag (int i, bool state)
{
    auto* preset = presetAt (i);

    if (preset == nullptr)
    {
        warn (invalidNumberMessage);
        return;
    }

    preset->setNoMute (state);
    // Sets the row as well, so the toggle also follows a call that did not come from a click on
    // it.
    getRow (i).setMuteState (state);
    XupdateCopyButtons();
    markProjectModified();
}

void XConsolePresetManagerScreen::XdeletePreset (int i)
{
    auto* preset = presetAt (i);

    if (preset == nullptr)
    {
        warn (invalidNumberMessage);
        return;
    }

    // The title is built while the preset still exists; after the removal below the pointer must
    // not be used.
    if (! XshowQuestionYesNoBox (XUtility::XgetMessageText (deleteQuestionMessage) + presetTitle (i, *preset)))
        return;

    // presetContainer needs no check of its own: presetAt would have returned null without one.
    if (! presetContainer->XremoveProjectPresetData ((juce::uint16) i))
    {
        warn (deleteFailedMessage);
        return;
    }

    if (project != nullptr && ! project->XremovePresetFromDevices (i))
    {
        warn (deleteFailedMessage);
        XrefreshPresetList();
        return;
    }

    getRow (i).showDeleted();
    XupdateCopyButtons();
    markProjectModified();
}

void XConsolePresetManagerScreen::XshowPresetDetails (int i)
{
    if (project == nullptr)
        return;

    // Registered before the launch so the result finds a receiver; XmodalDialogResultCallback
    // takes the registration back.
    XModalDialogResultListener::XaddListener (this);

    auto* dialog = XConsolePresetDetailDialog::XgetInstance();
    dialog->XsetPreset (project, i);
    XlaunchAsyncModalDialog (dialog, XUtility::XgetGUIText (detailsTitleRow), true, true, presetDetailResultId);
}

void XConsolePresetManagerScreen::XopenCopyPresetDialog (int i)
{
    auto* source = presetAt (i);

    if (source == nullptr)
        return;

    // The dialog's answer arrives in a later callback, so the source number has to outlive this
    // call.
    copySource = i;
    XModalDialogResultListener::XaddListener (this);

    auto* dialog = XConsoleNewPresetDialog::XgetInstance();
    dialog->XsetPresetList (presetContainer, numRows, XUtility::XgetGUIText (copyPromptRow) + presetTitle (i, *source));
    XlaunchAsyncModalDialog (dialog, XUtility::XgetGUIText (copyTitleRow), true, true, newPresetResultId);
}

void XConsolePresetManagerScreen::XmodalDialogResultCallback (int resultId, int)
{
    // Both dialogs registered the screen, so it is removed before the identifier is looked at.
    XModalDialogResultListener::XremoveListener (this);

    if (resultId != newPresetResultId)
        return;

    // Only the preset the dialog made in this use counts: Escape and the
    // close button deliver a result that is no preset number.
    const auto target = XConsoleNewPresetDialog::XgetInstance()->XgetCreatedPreset();

    // With source 3 and created preset 12 the values of 3 go to 12. A target outside 0 to 199, a
    // missing source or a target equal to the source ends in the warning instead.
    if (target >= 0 && target < numRows && copySource >= 0 && presetContainer != nullptr && target != copySource)
        copyInto (target);
    else
        warn (copyFailedMessage);

    // Reset after copyInto, which reads copySource, so that a later result cannot reuse an old
    // source.
    copySource = -1;
}

//==============================================================================
void XConsolePresetManagerScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);
}

// The sender is recognised by address: first the row that owns it, then the control within that
// row. A button that belongs to no row is ignored.
void XConsolePresetManagerScreen::buttonClicked (juce::Button* button)
{
    const auto i = rowOf (button);

    if (i < 0)
        return;

    auto& row = getRow (i);

    if (button == &row.getMuteToggle())
        XsetPresetMuteFlag (i, row.getMuteToggle().getToggleState());
    else if (button == &row.getDetailsButton())
        XshowPresetDetails (i);
    else if (button == &row.getCopyButton())
        XopenCopyPresetDialog (i);
    else if (button == &row.getDeleteButton())
        XdeletePreset (i);
}

void XConsolePresetManagerScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    commitFromEditor (editor);
}

void XConsolePresetManagerScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    commitFromEditor (editor);
}

//==============================================================================
int XConsolePresetManagerScreen::rowOf (const juce::Component* control) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.getUnchecked (i)->owns (control))
            return i;

    return -1;
}

// Null stands alike for no container, a number out of range and a free number, so callers need one
// test. The range check has to precede the cast, which would turn -1 into 65535.
XProjectPreset* XConsolePresetManagerScreen::presetAt (int i) const
{
    if (presetContainer == nullptr || i < 0 || i >= numRows)
        return nullptr;

    return presetContainer->XgetProjectPreset ((juce::uint16) i);
}

void XConsolePresetManagerScreen::commitFromEditor (juce::TextEditor& editor)
{
    // A warning shown for this commit takes the focus from the field; that
    // focus loss must not commit (and warn) a second time.
    if (committingName)
        return;

    const auto i = rowOf (&editor);

    if (i < 0)
        return;

    // Restores the flag on every way out of XcommitPresetName, including its early returns after a
    // warning.
    const juce::ScopedValueSetter<bool> committing (committingName, true);
    XcommitPresetName (i, editor.getText());
}

// Expects the target preset to exist already and fills in its device values from copySource.
// Without a project there are no devices to copy in, which counts as a failed copy.
void XConsolePresetManagerScreen::copyInto (int target)
{
    auto* preset = presetAt (target);

    if (preset == nullptr)
        return;

    if (project == nullptr || ! project->XcopyPresetInDevices (copySource, target))
    {
        warn (copyFailedMessage);
        return;
    }

    getRow (target).showFilled (*preset);
    XupdateCopyButtons();
    markProjectModified();

    // The copy is already done and stays; the message only informs. Index 69 passes silently,
    // index 70, shown as (71), brings it up.
    if (target >= smallDevicePresetCount)
        warn (beyondSeventyMessage);
}

// The project may be null while a container is set, since XsetProject takes them independently.
void XConsolePresetManagerScreen::markProjectModified()
{
    if (project != nullptr)
        project->xsetModifiedFlag (true);
}
