#pragma once

#include "gui/widgets/XBaseComboBox.h"

/** A rectangle from the origin to (width, height) filled with a colour at full opacity. */
class XColourThumb final : public juce::DrawableRectangle
{
public:
    XColourThumb (juce::Colour colour, int width, int height);
};

//==============================================================================
/**
    A combo box choosing one of the 140 named colours ("DEFAULT",
    "TransparentBlack", "AliceBlue", ...; ids 1 to 140), each shown with a
    swatch of the framework's colour of that name (black for a name it does
    not know). It reports the colour name (a string). Names set from outside
    are found without regard to case.
*/
class XColorComboBox final : public XBaseComboBox
{
public:
    XColorComboBox();

    /** Selects the colour of that name; an unknown name changes nothing
        shown. An undetermined box shows "<-->". */
    void XsetValue (const juce::String& colourName);

protected:
    void XcommitSelection (juce::ComboBox& combo) override;

private:
    juce::String selectedText;
};
