#pragma once

#include "gui/editors/PanelAppearance.h"
#include "gui/editors/XSelectableDisplay.h"
#include "gui/views/ControlDisplay.h"
#include "gui/views/XGUIDrawingPageButtonListener.h"

class XBaseDevice;
class XControlPanelContainer;
class XControlPanelPageChangeListener;

/**
    One page of a control panel shown for operation only: its controls are
    always live (online mode 1, never modifiable), whatever the panel's
    editors do. The hosting panel marks the controls of a preset on it,
    brings its controls online for a device or back offline, and switches
    their value subscriptions with its visibility (active).

    A page button pressed on it asks the page-change listeners, the last
    added first, for the page of the button's name.

    Behind the controls it paints the panel's picture, rescaled to the
    panel's canvas and drawn scaled to the display's size, or its fill
    colour (PanelAppearance).

    Made through the factory (XControlPanelContainer::XcreateControlDisplay)
    and owned by the hosting panel; the container must outlive it. Listeners
    are not owned. Message thread only.
*/
class XControlDisplay : public XSelectableDisplay,
                        public XGUIDrawingPageButtonListener,
                        public ControlDisplay
{
public:
    /** Shows the container (a control panel, else it paints no background). */
    explicit XControlDisplay (XBaseContainer* containerToShow);

    //==============================================================================
    /** The display's canvas object; it operates live, unmodifiable, and a page
        button tells this display when it is pressed. */
    XGUIComponent* XaddChild (std::unique_ptr<XGUIComponent> object) override;

    /** A page button stops telling this display; then the display's removal. */
    void XremoveChild (XGUIComponent* object) override;

    /** A display stays live: nothing changes. */
    void XsetOnlineMode (int mode) override;

    //==============================================================================
    /** The panel's live controls subscribe to their values while the display
        is active, and unsubscribe otherwise. The hosting panel calls it after
        setActive. */
    void XapplyDSPSubscription();

    void setActive (bool isActive) noexcept                 { active = isActive; }
    bool isActive() const noexcept                          { return active; }

    /** Highlights every control whose parameter has a value in the module
        preset of that index (controls not kept in presets excepted); preset
        200 clears every highlight. */
    void XshowPresetMembership (int presetIndex);

    /** With a device key (either word not 0) every control goes online for
        that device, the device giving the generic protocol (may be null);
        with key 0 every control goes back offline to its design module. Each
        widget then shows its control's value. */
    void XsetControlsOnline (juce::uint32 keyLow, juce::uint32 keyHigh, XBaseDevice* protocolDevice);

    /** Null and a listener already added are ignored. */
    void XaddPageChangeListener (XControlPanelPageChangeListener* listener);
    void XremovePageChangeListener (XControlPanelPageChangeListener* listener);

    const PanelAppearance& getAppearance() const noexcept   { return appearance; }

    //==============================================================================
    /** Passes the page name to the page-change listeners, the last added first. */
    void XpageButtonClicked (const juce::String& pageName) override;

    /** ControlDisplay: always 1. */
    int getDisplayOperatingMode() override                  { return onlineMode; }

    /** Takes the new colour and picture and repaints. */
    void XbackgroundChanged (const juce::String& colourText, const juce::String& imageText) override;

    /** The picture, scaled from the canvas to the display; then the display. */
    void paint (juce::Graphics& g) override;

    static constexpr int presetNone = 200;

private:
    XControlPanelContainer* getPanel() const;

    PanelAppearance appearance;
    bool active = false;
    juce::Array<XControlPanelPageChangeListener*> pageChangeListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlDisplay)
};
