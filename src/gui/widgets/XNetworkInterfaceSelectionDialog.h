#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XNetworkInterfaceSelectionScreen.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Asks which of several network interfaces to use. Set up with
    XsetInterfaceList; "Ok" ends it with the chosen entry's 1-based position
    in the given list (0 when the list showed nothing). The close button
    gives 0 as well.

    Message thread only.
*/
class XNetworkInterfaceSelectionDialog : public XBaseDialog,
                                         public juce::Component,
                                         public juce::Button::Listener,
                                         public XDialogInstance<XNetworkInterfaceSelectionDialog, XDialogRank::networkInterfaceSelection>
{
public:
    XNetworkInterfaceSelectionDialog();
    ~XNetworkInterfaceSelectionDialog() override;

    void XsetInterfaceList (const juce::String& prompt, const juce::StringArray& texts);

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XScrollWindow scrollWindow;
    XNetworkInterfaceSelectionScreen screen;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNetworkInterfaceSelectionDialog)
};
