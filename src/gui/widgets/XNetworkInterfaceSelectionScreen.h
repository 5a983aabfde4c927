#pragma once

#include "gui/widgets/XWorkAreaWindow.h"

/**
    The content of the network interface dialog: a prompt and a combo box of
    interfaces, kept at most 450 wide and centred in the height it is given.
*/
class XNetworkInterfaceSelectionScreen : public XWorkAreaWindow
{
public:
    XNetworkInterfaceSelectionScreen();

    /** Empties the box, adds the non-empty texts with their 1-based
        positions in the list as ids, and chooses the first. */
    void XsetInterfaceList (const juce::String& prompt, const juce::StringArray& texts);

    /** The chosen interface's position in the list, 0 with none. */
    int XgetSelectedId() const { return interfaceBox.getSelectedId(); }

    /** Fits the content to the visible height of the window around it. */
    void XupdateContentHeight (int visibleHeight);

    int XgetContentHeight() const noexcept { return contentHeight; }

    void resized() override;

private:
    juce::Label promptLabel;
    juce::ComboBox interfaceBox;
    int contentHeight = 250;
    int topOffset = 0;
};
