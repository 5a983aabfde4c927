#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/widgets/TextFitting.h"

#include "gui/views/ControlTextLabel.h"
#include "gui/views/PanelPicture.h"
#include "panels/XDrawingPageButtonComponent.h"

namespace
{
    const juce::Colour pressedColour = juce::Colour (0xFFFFC0CB).withAlpha (0.4f);
}

XGUIDrawingPageButtonComponent::XGUIDrawingPageButtonComponent (XComponent* dataModel) : XGUIDrawingComponent (dataModel)
{
}

XDrawingPageButtonComponent* XGUIDrawingPageButtonComponent::getPageButtonModel() const
{
    return dynamic_cast<XDrawingPageButtonComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIDrawingPageButtonComponent::XobjectInitialize()
{
    pressed = false;
    XGUIDrawingComponent::XobjectInitialize();
    readTypeAndPicture();
}

void XGUIDrawingPageButtonComponent::XobtainDataFromModel()
{
    XGUIDrawingComponent::XobtainDataFromModel();

    if (readTypeAndPicture())
    {
        resized();
        repaint();
    }
}

// True when the type changed.
bool XGUIDrawingPageButtonComponent::readTypeAndPicture()
{
    auto* model = getPageButtonModel();

    if (model == nullptr)
        return false;

    const bool changed = model->getButtonType() != buttonType;
    buttonType = model->getButtonType();

    if (buttonType == XDrawingPageButtonComponent::imageButton)
        setPicture (PanelPicture::ofModel (*model));

    return changed;
}

juce::String XGUIDrawingPageButtonComponent::getCaption() const
{
    auto* model = getPageButtonModel();

    if (model == nullptr)
        return {};

    return model->getButtonLabel().isNotEmpty() ? model->getButtonLabel() : model->getPageName();
}

//==============================================================================
void XGUIDrawingPageButtonComponent::XaddPageButtonListener (XGUIDrawingPageButtonListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XGUIDrawingPageButtonComponent::XremovePageButtonListener (XGUIDrawingPageButtonListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void XGUIDrawingPageButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void XGUIDrawingPageButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;

    if (auto* model = getPageButtonModel())
    {
        const auto pageName = model->getPageName();

        // A listener may remove itself while it is told.
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->XpageButtonClicked (pageName);
    }

    repaint();
}

//==============================================================================
void XGUIDrawingPageButtonComponent::paint (juce::Graphics& g)
{
    auto* model = getPageButtonModel();
    const bool textButton = buttonType != XDrawingPageButtonComponent::imageButton;

    setFillColour (textButton ? getComponentColour() : juce::Colours::transparentBlack);
    XGUIDrawingComponent::paint (g);

    if (model == nullptr)
        return;

    if (textButton)
    {
        g.setColour (getTextColour());
        g.setFont (ControlTextLabel::limitedFontHeight (model->getFontSize()));
        TextFitting::draw (g, getCaption(), getLocalBounds(), juce::Justification::centred, 5);
    }
    else if (getPicture().isValid())
    {
        g.drawImage (getPicture(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    if (pressed)
    {
        g.setColour (pressedColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}
