#pragma once

#include "gui/views/XGUIDrawingComponent.h"

#include <array>
#include <memory>

class XDrawingWebBrowserComponent;

/**
    The web-browser frame of a panel (XDrawingWebBrowserComponent, GUI type
    501316): a placeholder picture with "Embedded Web Browser" over it, and
    with the menu switch on a row of 25 x 25 navigation buttons (home, then
    back, forward and refresh as switched on) below it. No page is loaded at
    design time: the buttons do nothing on the canvas, and the model keeps
    the URL and the switches for the panel export.

    Message thread only.
*/
class XGUIDrawingWebBrowserComponent final : public XGUIDrawingComponent,
                                             private juce::Button::Listener
{
public:
    enum Switch { menuSwitch = 0, backSwitch, forwardSwitch, reloadSwitch, numSwitches };

    static constexpr int buttonSize = 25;

    explicit XGUIDrawingWebBrowserComponent (XComponent* dataModel);
    ~XGUIDrawingWebBrowserComponent() override;

    /** No URL, every switch off, the sizable initialisation, the blank picture. */
    void XobjectInitialize() override;

    /** The sizable part, the URL and the switches; a button is made or
        deleted as its switch changes. */
    void XobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::String& getURL() const noexcept     { return url; }

    /** The button of a switch (home for the menu switch), or null. */
    juce::ImageButton* getButton (int whichSwitch) const;

    /** The height of the picture area. */
    int getPictureHeight() const noexcept;

private:
    void setSwitch (int whichSwitch, bool isOn);
    void buttonClicked (juce::Button*) override {}

    juce::String url;
    std::array<bool, numSwitches> switches {};
    std::array<std::unique_ptr<juce::ImageButton>, numSwitches> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDrawingWebBrowserComponent)
};
