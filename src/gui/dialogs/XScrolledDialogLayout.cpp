/*
 * Computes fixed positions from the dialog's width and height and keeps no state, so the placing
 * functions can be called again for every new size.
 */
#include "gui/dialogs/XScrolledDialogLayout.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XScrollWindow.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int cancelTextRow = 80;
    constexpr int buttonWidth = 70;
    constexpr int buttonHeight = 30;
    constexpr int buttonsFromBottom = 39;
    // The buttons start 39 pixels above the bottom and are 30 high, which leaves 15 pixels between
    // scroll window and buttons and 9 below them.
    constexpr int roomBelowScreen = 54;
}

namespace XScrolledDialogLayout
{
void XprepareOkCancel (juce::TextButton& ok, juce::TextButton& cancel, juce::Component& dialog,
                       juce::Button::Listener& listener)
{
    const auto& texts = XTextLookup::XgetInstance();
    ok.setButtonText (texts.XgetGUIText (okTextRow));
    cancel.setButtonText (texts.XgetGUIText (cancelTextRow));

    for (auto* button : { &ok, &cancel })
    {
        button->addListener (&listener);
        dialog.addAndMakeVisible (button);
    }
}

void XlayOut (XScrollWindow& scrollWindow, juce::Component& screen, int minimumScreenWidth,
              int dialogWidth, int dialogHeight)
{
    const int inner = dialogWidth - 4;
    scrollWindow.setSize (inner, dialogHeight - roomBelowScreen);
    // Both branches meet without a jump: with a minimum of 600, a dialog 623 wide keeps the screen
    // at 600, one 624 wide gives 600 as well, and one 700 wide gives 676.
    screen.setSize (inner < minimumScreenWidth + 20 ? minimumScreenWidth : dialogWidth - 24, screen.getHeight());
}

void XplaceOkCancel (juce::Component& ok, juce::Component& cancel, int dialogWidth, int dialogHeight)
{
    // In a dialog 404 wide the middle is 200, so "Ok" spans 90 to 160 and "Cancel" 240 to 310,
    // each 40 pixels away from it.
    const int middle = (dialogWidth - 4) / 2;
    ok.setBounds (middle - 110, dialogHeight - buttonsFromBottom, buttonWidth, buttonHeight);
    cancel.setBounds (middle + 40, dialogHeight - buttonsFromBottom, buttonWidth, buttonHeight);
}

void XplaceOne (juce::Component& button, int dialogWidth, int dialogHeight)
{
    button.setBounds ((dialogWidth - buttonWidth - 4) / 2, dialogHeight - buttonsFromBottom, buttonWidth, buttonHeight);
}
}
