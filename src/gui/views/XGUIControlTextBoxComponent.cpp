/*
 * Shows the text box model's value in a label that fills the widget, and sends text typed there
 * back to the model. A full refresh passes through XobtainDataFromModel and a value change through
 * XcontrolValueChanged; both write the label without notification, so that only a user's edit
 * reaches labelTextChanged. Mouse presses on the label arrive through a second listener and are
 * handed to the base widget in its own coordinates. A model of another class leaves the label's
 * text alone.
 */
#include "gui/views/XGUIControlTextBoxComponent.h"

#include "gui/views/ControlTextLabel.h"
#include "gui/views/DetailConfigRow.h"
#include "model/XDSPGenericParameterID.h"
#include "panels/XControlTextBoxComponent.h"

namespace
{
    // The first argument of XhandleChildMouseEvent: which half of a click the label is passing on.
    enum ChildMouseEvent { childUp = 0, childDown = 1 };
}

XGUIControlTextBoxComponent::XGUIControlTextBoxComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
    label.addListener (this);
    // Two registrations: the JUCE one above reports edited text and the opening editor, this one
    // reports presses and clicks on the label.
    label.XaddListener (this);
    addAndMakeVisible (label);
}

XGUIControlTextBoxComponent::~XGUIControlTextBoxComponent()
{
    label.removeListener (this);
}

XControlTextBoxComponent* XGUIControlTextBoxComponent::getTextBox() const
{
    return dynamic_cast<XControlTextBoxComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlTextBoxComponent::XrefreshFromDataModel()
{
    ControlTextLabel::prepare (label, getTextColour());
    label.setVisible (true);
    XGUIControlComponent::XrefreshFromDataModel();
}

void XGUIControlTextBoxComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();

    if (auto* box = getTextBox())
    {
        ControlTextLabel::apply (label, getTextColour(), box->getFontSize(), ! isReadOnly());
        // With a notification this would call labelTextChanged and send the model's own text back
        // to it.
        label.setText (box->XgetDisplayText(), juce::dontSendNotification);
    }

    repaint();
}

void XGUIControlTextBoxComponent::XcontrolValueChanged (XControlBaseComponent* component)
{
    XGUIControlComponent::XcontrolValueChanged (component);

    // A value change takes XgetDeviceValue, while the full refresh takes XgetDisplayText.
    if (auto* box = getTextBox())
        label.setText (box->XgetDeviceValue().toString(), juce::dontSendNotification);
}

//==============================================================================
bool XGUIControlTextBoxComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const bool filled = XGUIControlComponent::XfillPropertyList (table, permission1, permission2);

    // Only a generic binding has a configuration dialog for a text box.
    if (auto* box = getTextBox(); filled && box != nullptr
                                  && dynamic_cast<XDSPGenericParameterID*> (box->XgetFirstParameterID()) != nullptr)
        DetailConfigRow::fill (table, *box);

    return filled;
}

bool XGUIControlTextBoxComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool handled = XGUIControlComponent::XsetPropertyValue (propertyNumber, value);

    // The binding is tested as in XfillPropertyList, so the number opens nothing for a box without
    // the row. The open call stands first in the "or", so it runs even when the base has already
    // handled the number.
    if (auto* box = getTextBox(); propertyNumber == DetailConfigRow::propertyNumber && box != nullptr
                                  && dynamic_cast<XDSPGenericParameterID*> (box->XgetFirstParameterID()) != nullptr)
        return DetailConfigRow::open (*box, *this, true, false) || handled;

    return handled;
}

//==============================================================================
void XGUIControlTextBoxComponent::paint (juce::Graphics& g)
{
    // Set before the base paints, so that a changed component colour is in place for this very
    // paint.
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);
}

void XGUIControlTextBoxComponent::resized()
{
    XGUIControlComponent::resized();
    label.setBounds (getLocalBounds());
}

//==============================================================================
void XGUIControlTextBoxComponent::labelTextChanged (juce::Label*)
{
    auto* box = getTextBox();

    if (box == nullptr)
        return;

    // The order matters: operation is announced before the value is sent, and the label is then
    // read back from the model, so it shows what the model holds rather than what was typed.
    announceOperating();
    box->XupdateNetworkDSPValue (label.getText());
    XcontrolValueChanged (box);
}

void XGUIControlTextBoxComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    ControlTextLabel::styleEditor (editor, label, getTextColour());
}

void XGUIControlTextBoxComponent::XclickableLabelPressed (const juce::MouseEvent& event)
{
    // A Ctrl press counts only while the widget is not read-only, but a menu click passes in
    // either state, so a read-only box keeps its menu.
    if ((event.mods.isCtrlDown() && ! isReadOnly()) || isMenuClick (event))
        XhandleChildMouseEvent (childDown, event.getEventRelativeTo (this));
}

void XGUIControlTextBoxComponent::XclickableLabelClicked (const juce::MouseEvent& event)
{
    // Only the release of a Ctrl press is passed on; a menu click without Ctrl sends its press
    // alone.
    if (event.mods.isCtrlDown() && ! isReadOnly())
        XhandleChildMouseEvent (childUp, event.getEventRelativeTo (this));
}
