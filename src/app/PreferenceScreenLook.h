#pragma once

#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

/** The look shared by the three preference screens. */
namespace PreferenceScreenLook
{
    inline const juce::Colour labelColour { 0xff323232 };
    inline const juce::Colour noteColour { 0xffff0000 };

    /** The GUI text of the row in the chosen language: every caption, item and button of the screens. */
    inline juce::String text (int row)     { return XTextLookup::XgetInstance().XgetGUIText (row); }

    /** A label at the normal font height with its text, alignment and colour. */
    inline void setUpLabel (juce::Label& label, const juce::String& text,
                            juce::Justification justification = juce::Justification::centredRight,
                            juce::Colour colour = labelColour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
        label.setColour (juce::Label::textColourId, colour);
    }
}
