#pragma once

#include "gui/widgets/XWorkAreaWindow.h"

/**
    The content of the About dialog: the edition's logo above two centred
    lines of text, centred in the height the dialog gives it and scrolling
    when that is too low.

    Owned by XAboutDialog. Message thread only.
*/
class XAboutScreen : public XWorkAreaWindow
{
public:
    XAboutScreen();

    /** Takes the embedded image of that name as the logo (an unknown name
        keeps the present one, an empty name removes it), sets the two texts
        and lays the screen out again. */
    void XsetContents (const juce::String& logoResourceName, const juce::String& firstText,
                       const juce::String& secondText);

    /** Fits the content to the dialog's width and the visible height of the
        window around the screen. */
    void updateLayout (int requestedWidth, int visibleHeight);

    int getContentHeight() const noexcept { return contentHeight; }

    /** Where the logo is drawn at the current width; empty without one. */
    juce::Rectangle<int> getLogoArea() const;

    /** The drawn size of an image w x h on a screen of that width: at most
        20 narrower than the screen and 270 wide, proportions kept. */
    static juce::Point<int> getDrawnLogoSize (int imageWidth, int imageHeight, int width);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateContentHeight();

    juce::Image logo;
    juce::Label firstLabel, secondLabel;
    int requestedWidth = 250;
    int visibleHeight = 0;
    int contentHeight = 300;
    int topOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAboutScreen)
};
