#pragma once

#include "gui/widgets/ShortenedTextTips.h"
#include "gui/widgets/XTitleBarListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/**
    The bar across the top of a panel: its title, a row of small image
    buttons at the right end and an optional zoom slider. Presses and drags
    of the bar, button clicks and zoom changes go to the listeners (the
    panel), which move, close or zoom the panel; the bar only draws.

    Buttons and the slider are made when first shown, from the embedded
    images the table in XTitleBar.cpp names, and stay until the bar goes.
    Showing or hiding them does not move anything: the owner lays the bar
    out again (XupdateLayout) once it has changed what it shows. The title
    stops short of the buttons and the slider; a title cut to fit is the
    bar's tooltip.

    Listeners are not owned, are called from the last added to the first, and
    may remove themselves while called. Message thread only.
*/
class XTitleBar : public juce::Component,
                  public juce::TooltipClient,
                  public juce::Button::Listener,
                  public juce::Slider::Listener
{
public:
    /** The button indices shown and reported. 11 and 12 have no button here. */
    enum ButtonIndex
    {
        closeButton = 0,
        saveButton = 1,
        pinButton = 2,
        pinnedButton = 3,
        tileButton = 4,
        tileResumeButton = 5,
        muteButton = 6,
        unmuteButton = 7,
        maximiseButton = 8,
        minimiseButton = 9,
        resumeButton = 10,
        deviceResourceButton = 13,
        numButtons = 14
    };

    XTitleBar();

    //==============================================================================
    void XsetTitle (const juce::String& title);
    void XsetTitleBarColour (juce::Colour colour);

    /** An inactive bar is drawn faded. The owning panel sets it; a left press sets it too. */
    void XsetActive (bool isActive);

    /** Stores the zoom clamped into 0.3-1.0 and moves the slider there
        without telling anybody now; when that changes the slider's value,
        the listeners hear XtitleBarZoomChanged once, asynchronously. */
    void XsetZoomValue (double zoom);
    double XgetZoomValue() const noexcept { return zoomValue; }

    /** Places the shown buttons and the slider again, as a resize does. */
    void XupdateLayout();

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XTitleBarListener* listener);
    void XremoveListener (XTitleBarListener* listener);

    //==============================================================================
    /** Makes button i (a ButtonIndex) on first use, or shows it again. An index
        without a button, or a missing image, shows nothing. */
    virtual void XshowButton (int buttonIndex);
    virtual void XhideButton (int buttonIndex);

    /** Makes the zoom slider on first use (at 1.0, the zoom value too), or shows it again. */
    virtual void XshowZoomSlider();
    virtual void XhideZoomSlider();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The whole title when it had to be cut to fit, else empty. */
    juce::String getTooltip() override;

    /** Reports the index of one of the bar's buttons; logs any other button. */
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

protected:
    const juce::String& getTitle() const noexcept     { return title; }
    juce::Colour getBarColour() const noexcept        { return barColour; }

    /** The slider while it is shown, else null. */
    juce::Slider* getShownZoomSlider() const noexcept { return sliderShown ? zoomSlider.get() : nullptr; }

    /** Calls every listener, the last added first, re-reading the list after each call. */
    template <typename Call>
    void callListeners (Call&& call)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                call (*listeners.getUnchecked (i));
    }

private:
    void createButton (int buttonIndex);

    /** Where the title is written: from the left, up to the first button or the slider. */
    juce::Rectangle<int> getTitleArea() const;

    juce::String title;
    juce::Array<XTitleBarListener*> listeners;
    juce::Colour barColour { 0xff555555 };
    std::unique_ptr<juce::Slider> zoomSlider;
    double zoomValue = 1.0;
    bool sliderShown = false;
    std::array<std::unique_ptr<juce::ImageButton>, numButtons> buttons;
    std::array<bool, numButtons> buttonShown {};
    bool active = false;
    ShortenedTextTips titleTips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTitleBar)
};
