#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"

class XCANControllerContainer;
class XControlPanelCANContainer;

/**
    Sets up a CAN panel of a CAN controller: its name, its type (the layout
    resource; fixed for an existing panel) and its bus ID. A name in use is
    answered with a free one the user may take; a bus ID another panel (or
    the edited one) holds is refused with a notice and the stored choice
    comes back. The caller reads the answers when the result arrives: 0 for
    "Ok", 1 for "Cancel" or the close button (answers unchanged).

    Message thread only. The controller and panel are not owned and must
    outlive the showing.
*/
class XAsyncCANPanelConfigDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener,
                                   public XDialogInstance<XAsyncCANPanelConfigDialog, XDialogRank::canPanelConfig>
{
public:
    XAsyncCANPanelConfigDialog();
    ~XAsyncCANPanelConfigDialog() override;

    /** Shows an existing panel (its name without the ID suffix), or, with
        no panel, a new one: the default name, the 4-button-1-knob type and
        the lowest free bus ID (none chosen when all 16 are taken). */
    void XsetCANPanel (XCANControllerContainer* controller, XControlPanelCANContainer* editedPanel,
                       const juce::String& defaultName);

    const juce::String& XgetName() const noexcept          { return name; }
    const juce::String& XgetPanelResource() const noexcept { return panelResource; }
    juce::uint8 XgetBusID() const noexcept                 { return busID; }

    int getDismissResult() override { return resultCancel; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    static constexpr int resultOk = 0;
    static constexpr int resultCancel = 1;

    /** Message rows of the name and bus ID answers. */
    static constexpr int nameInUseMessageRow = 121;
    static constexpr int busIDInUseMessageRow = 428;

private:
    void acceptName();
    void showBusID();

    juce::TextEditor nameEditor;
    juce::ComboBox typeBox, busBox;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };

    XCANControllerContainer* controller = nullptr;
    juce::String name, panelResource;
    juce::uint8 busID = 0;
    bool askingForName = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAsyncCANPanelConfigDialog)
};
