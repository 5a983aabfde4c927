/*
 * Shows a styled label and a progress bar in a panel passed in, and takes them out again. Both
 * controls are members, so the panel holds them as children without owning them. The bar was built
 * on a reference to the progress member and polls it, so writing that value is enough to move it.
 */
#include "gui/editors/XGoingOnlineNotice.h"

#include "foundation/XTextLookup.h"

namespace
{
    constexpr int noticeTextRow = 275;
    constexpr float noticeFontHeight = 18.0f;
}

XGoingOnlineNotice::XGoingOnlineNotice()
{
    notice.setText (XTextLookup::XgetInstance().XgetGUIText (noticeTextRow), juce::dontSendNotification);
    notice.setJustificationType (juce::Justification::centred);
    notice.setFont (juce::Font (noticeFontHeight));
    notice.setColour (juce::Label::textColourId, juce::Colour (0xff33ff33));
    notice.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.4f));

    progressBar.setPercentageDisplay (true);
}

XGoingOnlineNotice::~XGoingOnlineNotice()
{
    XremoveFromPanel();
}

void XGoingOnlineNotice::XshowIn (juce::Component& panel)
{
    progress = 0.0;

    for (auto* component : { (juce::Component*) &notice, (juce::Component*) &progressBar })
        panel.addAndMakeVisible (component);

    XlayOut (panel.getWidth(), panel.getHeight());
}

void XGoingOnlineNotice::XremoveFromPanel()
{
    // Each control asks for its own current parent, so a call while nothing is shown does nothing.
    for (auto* component : { (juce::Component*) &notice, (juce::Component*) &progressBar })
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent (component);
}

void XGoingOnlineNotice::XlayOut (int width, int height)
{
    // In a 600 by 400 panel the notice gets 0, 33, 600, 367 and the bar 2, 30, 596, 15. They
    // overlap by 12 pixels, where the bar is on top because it was added later.
    notice.setBounds (0, 33, width, height - 33);
    progressBar.setBounds (2, 30, width - 4, 15);
}
