/*
 * Hosts the project information screen in a scroll window above an Ok and a Cancel button.
 * XsetDocument hands both objects to the screen, which fills its editors; Ok has the screen write
 * the edits back before the dialog ends, while Cancel ends it with the model untouched.
 */
#include "gui/dialogs/XConsoleDocumentDataDialog.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int cancelTextRow = 80;

    // Narrower than this, the screen keeps its width and the window scrolls.
    constexpr int narrowestScreen = 480;
}

XConsoleDocumentDataDialog::XConsoleDocumentDataDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.setButtonText (XUtility::XgetGUIText (okTextRow));
    cancelButton.setButtonText (XUtility::XgetGUIText (cancelTextRow));

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (630, 490);
}

XConsoleDocumentDataDialog::~XConsoleDocumentDataDialog()
{
    for (auto* button : { &okButton, &cancelButton })
        button->removeListener (this);

    // Detaches the screen, which was passed with false and so stays owned by this dialog, before
    // either member is destroyed.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleDocumentDataDialog::XsetDocument (XProjectContainer* projectToShow, XDocumentContainer* documentToShow)
{
    project = projectToShow;
    document = documentToShow;
    screen.XsetDocument (project, document);
}

void XConsoleDocumentDataDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleDocumentDataDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto w = width - 4;

    scrollWindow.setSize (w, height - 54);
    // The two branches meet without a jump: at window width 504, w is 500 and the screen 480; at
    // 630 the screen is 606. The height is kept because XsetDocument derives it from the shown
    // sections.
    screen.setSize (w < 500 ? narrowestScreen : width - 24, screen.getHeight());
    okButton.setBounds (w / 2 - 110, height - 39, buttonWidth, buttonHeight);
    cancelButton.setBounds (w / 2 + 40, height - 39, buttonWidth, buttonHeight);
}

void XConsoleDocumentDataDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        screen.XapplyChanges();
        XendDialog (*this, okResult);
    }
    else if (button == &cancelButton)
    {
        XendDialog (*this, cancelResult);
    }
}
