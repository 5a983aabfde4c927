#pragma once

#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XClickableLabel.h"

class XControlCTLTextBoxComponent;

/**
    The panel widget of a control-logic text box
    (XControlCTLTextBoxComponent): one line of text that shows the value and
    reads typed text by the model's value type (CTLTextConversion), sending
    an integer, a real, a text or bytes through XupdateNetworkDSPValue.

    With HEX_CONV set a switch at the right ("Hex" in the hexadecimal view,
    "ASCII" otherwise) changes the view; HEX_CONV 2 starts in the text view.
    A value that cannot be shown as text keeps the hexadecimal view: the
    switch is refused with a warning. A refused percentage or address shows
    its warning and sends nothing.

    A press on the text with Ctrl held selects the widget as in design mode;
    the release does so only while the widget is not read-only. A press of
    the menu button opens the widget's menu.

    A model of another class leaves only the background. Message thread only.
*/
class XGUIControlCTLTextBoxComponent : public XGUIControlComponent,
                                       private juce::Label::Listener,
                                       private juce::Button::Listener,
                                       private XClickableLabelListener
{
public:
    static constexpr int switchWidth = 40;

    explicit XGUIControlCTLTextBoxComponent (XComponent* dataModel);
    ~XGUIControlCTLTextBoxComponent() override;

    /** Prepares the label and the view switch (the hexadecimal view unless
        HEX_CONV is 2), then the base. */
    void XrefreshFromDataModel() override;

    /** The base part, then the label and the switch from the value. */
    void XobtainDataFromModel() override;

    void XcontrolValueChanged (XControlBaseComponent* component) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    XClickableLabel& getLabel() noexcept            { return label; }
    juce::TextButton& getViewSwitch() noexcept      { return viewSwitch; }
    bool isHexView() const noexcept                 { return hexView; }

private:
    XControlCTLTextBoxComponent* getTextBox() const;
    void showValue();

    void labelTextChanged (juce::Label* changed) override;
    void editorShown (juce::Label* shown, juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void XclickableLabelPressed (const juce::MouseEvent& event) override;
    void XclickableLabelClicked (const juce::MouseEvent& event) override;

    XClickableLabel label;
    juce::TextButton viewSwitch;
    bool hexView = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlCTLTextBoxComponent)
};
