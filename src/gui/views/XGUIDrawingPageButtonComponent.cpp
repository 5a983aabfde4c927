/*
 * Paints a page button as a caption or a picture and tells its listeners the page name when the
 * mouse is released; it does not change the page itself. The button type is copied from the model,
 * so that a refresh can tell whether it changed, and painting follows that copy. The pressed state
 * lasts from mouse down to mouse up and only adds a tint.
 */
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

    // The picture may be loaded anew on any refresh, but only a change of type lays out and
    // repaints the button here.
    if (readTypeAndPicture())
    {
        resized();
        repaint();
    }
}

// True when the type changed.
bool XGUIDrawingPageButtonComponent::readTypeAndPicture()
{
    auto* buttonModel = getPageButtonModel();

    if (buttonModel == nullptr)
        return false;

    // Compared before the next line overwrites the old type.
    const bool changed = buttonModel->getButtonType() != buttonType;
    buttonType = buttonModel->getButtonType();

    // Another type leaves the previous picture stored; paint ignores it, because it checks the
    // type first.
    if (buttonType == XDrawingPageButtonComponent::imageButton)
        setPicture (PanelPicture::ofModel (*buttonModel));

    return changed;
}

juce::String XGUIDrawingPageButtonComponent::getCaption() const
{
    auto* buttonModel = getPageButtonModel();

    if (buttonModel == nullptr)
        return {};

    // An empty label falls back to the page name, so a button without its own text still names its
    // target.
    return buttonModel->getButtonLabel().isNotEmpty() ? buttonModel->getButtonLabel() : buttonModel->getPageName();
}

//==============================================================================
void XGUIDrawingPageButtonComponent::XaddPageButtonListener (XGUIDrawingPageButtonListener* listener)
{
    // Null and repeated listeners are ignored, so one listener is told once per click. Only the
    // pointer is kept: a listener must remove itself before it is destroyed.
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

    if (auto* buttonModel = getPageButtonModel())
    {
        // Copied before the loop, so every listener told gets the same name even if one of them
        // changes the model.
        const auto pageName = buttonModel->getPageName();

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
    auto* buttonModel = getPageButtonModel();
    const bool textButton = buttonType != XDrawingPageButtonComponent::imageButton;

    // An image button gets a clear fill, so the component colour does not show through transparent
    // parts of the picture.
    setFillColour (textButton ? getComponentColour() : juce::Colours::transparentBlack);
    XGUIDrawingComponent::paint (g);

    if (buttonModel == nullptr)
        return;

    if (textButton)
    {
        g.setColour (getTextColour());
        g.setFont (ControlTextLabel::limitedFontHeight (buttonModel->getFontSize()));
        TextFitting::draw (g, getCaption(), getLocalBounds(), juce::Justification::centred, 5);
    }
    else if (getPicture().isValid())
    {
        g.drawImage (getPicture(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Drawn last, so the tint lies over the caption or picture, which stays visible through it.
    if (pressed)
    {
        g.setColour (pressedColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}
