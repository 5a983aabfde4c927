#pragma once

#include "gui/dialogs/XConsolePresetManagerScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The project presets dialog: the presets screen in a scroll window above
    "Done", which ends the dialog with 0. Changes reach the project as they
    are made, so there is nothing to apply or cancel.

    The Console hands it the open project and its preset container
    (XsetProject) and launches it ("System Preset Manager", resizable,
    Escape does not close, result identifier 5). One instance for the
    process, with its screen and scroll window; between openings the rows
    keep what they showed. Message thread only.
*/
class XConsolePresetManagerDialog : public XBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public XDialogInstance<XConsolePresetManagerDialog>
{
public:
    XConsolePresetManagerDialog();
    ~XConsolePresetManagerDialog() override;

    /** Keeps both (not owned) and shows the container's presets when there is one. */
    void XsetProject (XProjectContainer* project, XProjectPresetContainer* presetContainer);

    XConsolePresetManagerScreen& getScreen() noexcept   { return screen; }
    XScrollWindow& getScrollWindow() noexcept           { return scrollWindow; }
    juce::Button& getDoneButton() noexcept              { return doneButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XProjectContainer* project = nullptr;
    XProjectPresetContainer* presetContainer = nullptr;

    XConsolePresetManagerScreen screen;
    XScrollWindow scrollWindow;
    juce::TextButton doneButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePresetManagerDialog)
};
