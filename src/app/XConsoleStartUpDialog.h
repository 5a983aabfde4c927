#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    The start-up choice: a logo and header above four large choices (new
    design project, open a project, network view, Dante view), each with an
    explanatory line, an "Exit" button and a toggle to stop showing the
    dialog at start-up.

    Every button except the toggle saves DISPLAY_STARTUP (the opposite of
    the toggle) to Settings.xml, then ends the dialog with its result. The
    toggle keeps its state between showings. Message thread only.
*/
class XConsoleStartUpDialog : public XBaseDialog,
                              public juce::Component,
                              public juce::Button::Listener,
                              public XDialogInstance<XConsoleStartUpDialog, XDialogRank::startUp>
{
public:
    static constexpr int resultNewProject = 1;
    static constexpr int resultOpenProject = 2;
    static constexpr int resultNetworkView = 3;
    static constexpr int resultDanteView = 4;
    static constexpr int resultExit = -1;

    XConsoleStartUpDialog();
    ~XConsoleStartUpDialog() override;

    /** Takes the embedded image of that name as the logo (an unknown name
        keeps the present one, an empty name removes it) and sets the header. */
    void XsetHeader (const juce::String& logoResourceName, const juce::String& headerText);

    /** Where the logo is drawn: its size fitted into 150 x 50; empty without one. */
    juce::Rectangle<int> getLogoArea() const;

    /** An image w x h shrunk, proportions kept, to at most 150 wide, then at most 50 high. */
    static juce::Point<int> fitLogo (int imageWidth, int imageHeight);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void saveDisplayStartup();

    static constexpr int numChoices = 4;

    juce::Image logo;
    juce::Label headerLabel;
    juce::Label descriptionLabels[numChoices];
    juce::Label toggleLabel;
    juce::TextButton choiceButtons[numChoices];
    juce::ToggleButton toggleButton;
    juce::TextButton exitButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleStartUpDialog)
};
