#pragma once

#include "gui/views/XGUIDrawingComponent.h"
#include "gui/views/XGUIDrawingPageButtonListener.h"

class XDrawingPageButtonComponent;

/**
    The page button element of a panel (XDrawingPageButtonComponent, GUI
    type 501307): a text button showing NAME (PAGE_NAME when NAME is empty)
    or a picture button showing the model's picture. Pressed in operating
    mode it turns pink; released, it tells its listeners (the last added
    first) the PAGE_NAME to switch to.

    Listeners are not owned. Message thread only.
*/
class XGUIDrawingPageButtonComponent final : public XGUIDrawingComponent
{
public:
    explicit XGUIDrawingPageButtonComponent (XComponent* dataModel);

    /** Not pressed; the sizable initialisation; the type and the picture. */
    void XobjectInitialize() override;

    /** The sizable part; the type and the picture, laid out anew when the
        type changed. */
    void XobtainDataFromModel() override;

    void xcontrolMouseDown (const juce::MouseEvent& event) override;
    void xcontrolMouseUp (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;

    /** Null and a listener already added are ignored. */
    void XaddPageButtonListener (XGUIDrawingPageButtonListener* listener);
    void XremovePageButtonListener (XGUIDrawingPageButtonListener* listener);

    bool isPressed() const noexcept         { return pressed; }
    int getButtonType() const noexcept      { return buttonType; }

    /** The text a text button shows. */
    juce::String getCaption() const;

private:
    XDrawingPageButtonComponent* getPageButtonModel() const;
    bool readTypeAndPicture();

    int buttonType = 1;
    bool pressed = false;
    juce::Array<XGUIDrawingPageButtonListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDrawingPageButtonComponent)
};
