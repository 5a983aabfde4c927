#pragma once

#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XClickableLabel.h"

class XControlTextBoxComponent;

/**
    The panel widget of a text box (XControlTextBoxComponent): one line of
    text filling the widget, showing the model's value and sending what the
    user types with the text form of XupdateNetworkDSPValue.

    The text is edited only after a double click, and never while the widget
    is read-only. A press on the text with Ctrl held selects and moves the
    widget as in design mode (not while read-only); a press of the menu
    button opens the widget's menu. Bound to a generic
    parameter while the SUPER_USER setting is on, the sheet offers the
    "Detail Config" row (DetailConfigRow).

    A model of another class leaves only the background. Message thread only.
*/
class XGUIControlTextBoxComponent : public XGUIControlComponent,
                                    private juce::Label::Listener,
                                    private XClickableLabelListener
{
public:
    explicit XGUIControlTextBoxComponent (XComponent* dataModel);
    ~XGUIControlTextBoxComponent() override;

    /** Prepares the label (transparent, centred, double-click editing), then the base. */
    void XrefreshFromDataModel() override;

    /** The base part; then the label's colours, font, editability and the
        model's display text. */
    void XobtainDataFromModel() override;

    /** The label shows the model's value. */
    void XcontrolValueChanged (XControlBaseComponent* component) override;

    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    XClickableLabel& getLabel() noexcept            { return label; }

private:
    XControlTextBoxComponent* getTextBox() const;

    void labelTextChanged (juce::Label* changed) override;
    void editorShown (juce::Label* shown, juce::TextEditor& editor) override;
    void XclickableLabelPressed (const juce::MouseEvent& event) override;
    void XclickableLabelClicked (const juce::MouseEvent& event) override;

    XClickableLabel label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIControlTextBoxComponent)
};
