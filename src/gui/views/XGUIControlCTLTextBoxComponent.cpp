/*
 * Shows a control value as one line of text and turns what the user types back into a value to
 * send. Conversion in both directions belongs to CTLTextConversion; the model's value type, its
 * conversion setting and hexView decide the form. Value changes, finished edits and accepted view
 * switches all end in showValue, which writes the label from the model, so the label holds no
 * value of its own.
 */
#include "gui/views/XGUIControlCTLTextBoxComponent.h"

#include "foundation/XMessageBoxPresenter.h"
#include "gui/views/CTLTextConversion.h"
#include "gui/views/ControlTextLabel.h"
#include "panels/XControlTextBoxComponent.h"
#include "text/XTextTables.h"

namespace
{
    enum ChildMouseEvent { childUp = 0, childDown = 1 };

    constexpr int startsInTextView = 2;
    constexpr int hexRefusedRow = 392;

    // Picks the overload from the type the var holds. The integer cast comes last, as the
    // fallback: a real 2.5 that reached it would go out as 2.
    void send (XControlBaseComponent& control, const juce::var& value)
    {
        if (value.isString())
            control.XupdateNetworkDSPValue (value.toString());
        else if (value.isDouble())
            control.XupdateNetworkDSPValue ((double) value);
        else if (const auto* bytes = value.getBinaryData())
            control.XupdateNetworkDSPValue (*bytes);
        else
            control.XupdateNetworkDSPValue ((int) value);
    }
}

XGUIControlCTLTextBoxComponent::XGUIControlCTLTextBoxComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
    // Two registrations on one label: the first reports finished edits and the opening of the
    // editor, the second the mouse presses and releases.
    label.addListener (this);
    label.XaddListener (this);
    addAndMakeVisible (label);
    addChildComponent (viewSwitch);
}

XGUIControlCTLTextBoxComponent::~XGUIControlCTLTextBoxComponent()
{
    label.removeListener (this);
    viewSwitch.removeListener (this);
}

XControlCTLTextBoxComponent* XGUIControlCTLTextBoxComponent::getTextBox() const
{
    return dynamic_cast<XControlCTLTextBoxComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlCTLTextBoxComponent::XrefreshFromDataModel()
{
    ControlTextLabel::prepare (label, getTextColour());
    label.setVisible (true);

    if (auto* box = getTextBox())
    {
        // Each refresh returns to the starting view, whatever the user had switched to: a setting
        // of 1 starts in hexadecimal, 2 in text. With 0 hexView is true as well, but the switch
        // stays hidden.
        hexView = box->getHexConversion() != startsInTextView;
        viewSwitch.setButtonText (hexView ? "Hex" : "ASCII");
        // Removing first keeps a single registration however often the refresh runs.
        viewSwitch.removeListener (this);
        viewSwitch.addListener (this);
        viewSwitch.setVisible (box->getHexConversion() != 0);
    }

    XGUIControlComponent::XrefreshFromDataModel();
}

void XGUIControlCTLTextBoxComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();

    if (auto* box = getTextBox())
    {
        ControlTextLabel::apply (label, getTextColour(), box->getFontSize(), ! isReadOnly());
        showValue();
    }
}

void XGUIControlCTLTextBoxComponent::XcontrolValueChanged (XControlBaseComponent* component)
{
    XGUIControlComponent::XcontrolValueChanged (component);
    showValue();
}

void XGUIControlCTLTextBoxComponent::showValue()
{
    auto* box = getTextBox();

    if (box == nullptr)
        return;

    // Without dontSendNotification the label would report this as an edit, and labelTextChanged
    // would send the shown value back to the device.
    label.setText (CTLTextConversion::show (box->getTextValueType(), box->getHexConversion() != 0, hexView,
                                            box->XgetDeviceValue()),
                   juce::dontSendNotification);
    viewSwitch.setButtonText (hexView ? "Hex" : "ASCII");
    repaint();
}

//==============================================================================
void XGUIControlCTLTextBoxComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);
}

void XGUIControlCTLTextBoxComponent::resized()
{
    XGUIControlComponent::resized();
    auto* box = getTextBox();

    if (box != nullptr && box->getHexConversion() != 0)
    {
        // In a widget 200 wide and 24 high the label takes the left 160; the switch starts at 160,
        // 1 and is 39 by 22.
        label.setBounds (0, 0, getWidth() - switchWidth, getHeight());
        viewSwitch.setBounds (getWidth() - switchWidth, 1, switchWidth - 1, getHeight() - 2);
    }
    else
    {
        label.setBounds (getLocalBounds());
    }
}

//==============================================================================
void XGUIControlCTLTextBoxComponent::labelTextChanged (juce::Label*)
{
    auto* box = getTextBox();

    if (box == nullptr)
        return;

    announceOperating();
    // The typed text is read in the view it was typed in. A refusal row other than 0 wins over
    // sending, and a reading may also ask for neither.
    const auto reading = CTLTextConversion::read (box->getTextValueType(), box->getHexConversion() != 0, hexView,
                                                  label.getText());

    if (reading.refusalRow != 0)
        XshowWarningOkCancelBox (XUtility::XgetMessageText (reading.refusalRow));
    else if (reading.isToBeSent())
        send (*box, reading.value);

    // Runs after a refusal too, so refused text gives way to the value the model holds.
    showValue();
}

void XGUIControlCTLTextBoxComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    ControlTextLabel::styleEditor (editor, label, getTextColour());
}

void XGUIControlCTLTextBoxComponent::buttonClicked (juce::Button*)
{
    auto* box = getTextBox();

    if (box == nullptr)
        return;

    // Only the way from hexadecimal to text is checked; the way back is always allowed. Returning
    // here leaves hexView and the label as they were.
    if (hexView && ! CTLTextConversion::canShowAsText (box->getTextValueType(), label.getText(), box->XgetDeviceValue()))
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (hexRefusedRow));
        return;
    }

    hexView = ! hexView;
    showValue();
}

void XGUIControlCTLTextBoxComponent::XclickableLabelPressed (const juce::MouseEvent& event)
{
    // The event arrives in the label's coordinates and is converted to the widget's before it is
    // passed on.
    if (event.mods.isCtrlDown() || isMenuClick (event))
        XhandleChildMouseEvent (childDown, event.getEventRelativeTo (this));
}

void XGUIControlCTLTextBoxComponent::XclickableLabelClicked (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && ! isReadOnly())
        XhandleChildMouseEvent (childUp, event.getEventRelativeTo (this));
}
