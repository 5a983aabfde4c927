#pragma once

#include "gui/dialogs/XConsolePresetDetailScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Shows what one project preset stores (XConsolePresetDetailScreen) above
    an "Ok" button, which ends the dialog with 1.

    The presets dialog fills it with XsetPreset and launches it ("Preset
    Details", resizable, Escape closes, result identifier 3). One instance
    for the process, with its screen and scroll window. Message thread only.
*/
class XConsolePresetDetailDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener,
                                   public XDialogInstance<XConsolePresetDetailDialog>
{
public:
    XConsolePresetDetailDialog();
    ~XConsolePresetDetailDialog() override;

    /** Lists the values the project's DSP devices store under the preset number. */
    void XsetPreset (XProjectContainer* project, int presetNumber);

    XConsolePresetDetailScreen& getScreen() noexcept    { return screen; }
    XScrollWindow& getScrollWindow() noexcept           { return scrollWindow; }
    juce::Button& getOkButton() noexcept                { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XConsolePresetDetailScreen screen;
    XScrollWindow scrollWindow;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePresetDetailDialog)
};
