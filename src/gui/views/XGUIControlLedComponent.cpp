/*
 * Shows a control's value as a lamp that is lit or dim, with the threshold as text beside it. The
 * lamp state is kept in lit: it is set when data is obtained and compared at each value change, so
 * paint only chooses between two colours read earlier from the model. Without a matching model
 * only the base is drawn.
 */
#include "gui/views/XGUIControlLedComponent.h"
#include "gui/widgets/TextFitting.h"

#include "gui/views/DetailConfigRow.h"
#include "panels/XControlMeterComponent.h"

XGUIControlLedComponent::XGUIControlLedComponent (XComponent* dataModel) : XGUIControlComponent (dataModel)
{
}

XControlLedComponent* XGUIControlLedComponent::getLed() const
{
    return dynamic_cast<XControlLedComponent*> (XgetDataModel());
}

bool XGUIControlLedComponent::isLampOn() const
{
    auto* led = getLed();

    if (led == nullptr)
        return false;

    // A value equal to the threshold counts as reached: 5 against 5 lights the lamp, or puts it
    // out when reversed.
    const bool reached = led->XgetValue() >= led->getThreshold();
    return led->isReversed() ? ! reached : reached;
}

void XGUIControlLedComponent::readColours()
{
    // A name that JUCE does not know gives red.
    if (auto* led = getLed())
        onColour = juce::Colours::findColourForName (led->getLedColour(), juce::Colours::red);

    offColour = onColour.withAlpha (0.3f);
}

//==============================================================================
void XGUIControlLedComponent::XobjectInitialize()
{
    XGUIControlComponent::XobjectInitialize();
    readColours();
    lit = false;
}

void XGUIControlLedComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();
    readColours();
    lit = isLampOn();
}

bool XGUIControlLedComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const bool filled = XGUIControlComponent::XfillPropertyList (table, permission1, permission2);

    if (auto* led = getLed(); filled && led != nullptr)
        DetailConfigRow::fill (table, *led);

    return filled;
}

bool XGUIControlLedComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool handled = XGUIControlComponent::XsetPropertyValue (propertyNumber, value);

    // The base has already run, so its result still counts when open returns false.
    if (auto* led = getLed(); propertyNumber == DetailConfigRow::propertyNumber && led != nullptr)
        return DetailConfigRow::open (*led, *this, true, false) || handled;

    return handled;
}

void XGUIControlLedComponent::XcontrolValueChanged (XControlBaseComponent*)
{
    if (getLed() == nullptr)
        return;

    // Values may change often, but a repaint is needed only when the lamp switches, and then only
    // for its own area.
    if (const bool now = isLampOn(); now != lit)
    {
        lit = now;
        repaint (getLampBounds());
    }
}

void XGUIControlLedComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIControlComponent::paint (g);

    auto* led = getLed();

    if (led == nullptr)
        return;

    g.setColour (lit ? onColour : offColour);
    g.fillRoundedRectangle (getLampBounds().toFloat(), 5.0f);

    // The text starts at x = 25, so a repaint whose clip ends at 20 or before can skip it.
    if (g.getClipBounds().getRight() > 20)
    {
        g.setColour (getTextColour());
        g.setFont ((float) led->getFontSize());
        TextFitting::draw (g, led->XgetDisplayValueText (led->getThreshold()), juce::Rectangle<int> (25, 5, getWidth() - 25, getHeight() - 10), juce::Justification::centredLeft);
    }
}
