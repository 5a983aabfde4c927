/*
 * Runs a control panel page for operation: widgets added to the canvas are put into operating mode
 * 1, and page buttons among them report back here. Work that concerns all controls, such as
 * subscriptions, preset highlights and going online, goes through PanelControls over the canvas
 * children. Background changes are stored in the appearance, which paint draws beneath the base
 * display's content.
 */
#include "gui/editors/XControlDisplay.h"

#include "containers/XControlPanelContainer.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/PanelControls.h"
#include "gui/editors/XControlPanelPageChangeListener.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "panels/XControlBaseComponent.h"

XControlDisplay::XControlDisplay (XBaseContainer* containerToShow)
    : XSelectableDisplay (containerToShow)
{
    // XsetOnlineMode ignores its argument here, so the mode set now is not changed through it.
    onlineMode = 1;
    modifiable = false;

    // Takes the panel's present background by the same path as a later change.
    if (auto* panel = getPanel())
        XbackgroundChanged (panel->getBackgroundColour(), panel->getBackgroundImageName());
}

XControlPanelContainer* XControlDisplay::getPanel() const
{
    // Null when the shown container is not a control panel; the constructor then skips the
    // background.
    return dynamic_cast<XControlPanelContainer*> (getShownContainer());
}

//==============================================================================
XGUIComponent* XControlDisplay::XaddChild (std::unique_ptr<XGUIComponent> object)
{
    auto* added = XSelectableDisplay::XaddChild (std::move (object));

    if (added == nullptr)
        return nullptr;

    added->XsetOperatingMode (1, 0);

    if (auto* pageButton = dynamic_cast<XGUIDrawingPageButtonComponent*> (added))
        pageButton->XaddPageButtonListener (this);

    return added;
}

void XControlDisplay::XremoveChild (XGUIComponent* object)
{
    // Unregistered before the base removal, while the button certainly still exists.
    if (auto* pageButton = dynamic_cast<XGUIDrawingPageButtonComponent*> (object))
        pageButton->XremovePageButtonListener (this);

    XSelectableDisplay::XremoveChild (object);
}

void XControlDisplay::XsetOnlineMode (int)
{
}

//==============================================================================
void XControlDisplay::XapplyDSPSubscription()
{
    PanelControls::applyDSPSubscription (getCanvasChildren(), active);
}

void XControlDisplay::XshowPresetMembership (int presetIndex)
{
    PanelControls::forEach (getCanvasChildren(), [presetIndex] (XGUIControlComponent& widget, XControlBaseComponent& control)
    {
        // For preset 200 the first test fails, so the highlight goes off without a lookup.
        widget.XsetHighlighted (presetIndex != presetNone && control.XisPresettable()
                                && control.XisParameterInPreset (presetIndex));
    });
}

void XControlDisplay::XsetControlsOnline (juce::uint32 keyLow, juce::uint32 keyHigh, XBaseDevice* protocolDevice)
{
    // High word 1 and low word 2 give 0x100000002. The cast must precede the shift, as shifting a
    // 32-bit value by 32 is undefined.
    const auto deviceKey = ((juce::uint64) keyHigh << 32) | keyLow;

    PanelControls::forEach (getCanvasChildren(), [deviceKey, protocolDevice] (XGUIControlComponent& widget,
                                                                              XControlBaseComponent& control)
    {
        if (deviceKey != 0)
            widget.XenterOnlineControl (deviceKey, protocolDevice);
        else
            widget.XenterOfflineControl (nullptr);

        widget.XcontrolValueChanged (&control);
    });
}

void XControlDisplay::XaddPageChangeListener (XControlPanelPageChangeListener* listener)
{
    if (listener != nullptr)
        pageChangeListeners.addIfNotAlreadyThere (listener);
}

void XControlDisplay::XremovePageChangeListener (XControlPanelPageChangeListener* listener)
{
    pageChangeListeners.removeFirstMatchingValue (listener);
}

// Counts down and rechecks the index: if, of three listeners, the one at 2 removes itself and
// another, index 1 is skipped and 0 is still told.
void XControlDisplay::XpageButtonClicked (const juce::String& pageName)
{
    // A listener may switch the page and so remove itself while it is told.
    for (int i = pageChangeListeners.size(); --i >= 0;)
        if (i < pageChangeListeners.size())
            pageChangeListeners.getUnchecked (i)->XcontrolPanelPageChangeRequest (pageName);
}

//==============================================================================
void XControlDisplay::XbackgroundChanged (const juce::String& colourText, const juce::String& imageText)
{
    appearance.apply (getPanel(), colourText, imageText, { getCanvasWidth(), getCanvasHeight() });

    // Without a fill the earlier colour must be cleared, or it would stay behind the new
    // background.
    if (appearance.hasFill())
        setBackgroundColour (appearance.getFill());
    else
        clearBackgroundColour();

    repaint();
}

void XControlDisplay::paint (juce::Graphics& g)
{
    // Drawn before the base class paints, so the controls lie on top. An image of exactly the
    // display's size is drawn unscaled.
    if (appearance.hasImage())
    {
        const auto& image = appearance.getImage();

        // The graphics context clips to the area being repainted.
        if (image.getWidth() == getWidth() && image.getHeight() == getHeight())
            g.drawImageAt (image, 0, 0);
        else
            g.drawImage (image, getLocalBounds().toFloat());
    }

    XSelectableDisplay::paint (g);
}
