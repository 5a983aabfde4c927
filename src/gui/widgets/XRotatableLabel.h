#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text turned by quarter turns on a plain background; the Dante views
    label their rows and columns with it.

    The turn is a transform set when the label is resized, so the owner gives
    the label its unturned size and places it knowing the turn. None of the
    setters repaints: the owner repaints or lays the label out. Message thread only.
*/
class XRotatableLabel : public juce::Component
{
public:
    /** White background, black text. */
    XRotatableLabel();
    XRotatableLabel (juce::Colour backgroundColour, juce::Colour textColour);

    void XsetText (const juce::String& newText)                     { text = newText; }
    void XsetColours (juce::Colour background, juce::Colour textColour);

    /** rotation: 0 none, 1-3 quarter turns (other values leave the transform
        alone); alignment: 1 left, 0 centred, anything else right. For a label
        w wide and h high, turn 1 maps (x, y) to (y, w - x), turn 2 to
        (w - x, h - y) and turn 3 to (w - y, x). */
    void XsetOrientation (int rotation, int alignment);

    void XsetFontHeight (float height)                               { fontHeight = height; }
    void XsetRowHeight (int height)                                  { rowHeight = height; }

    void resized() override;
    void paint (juce::Graphics&) override;

protected:
    juce::Justification horizontalJustification() const;

    juce::Colour backgroundColour { 0xffffffff };
    juce::Colour textColour { 0xff000000 };
    int rowHeight = 20;
    float fontHeight = 20.0f;

private:
    int rotation = 0;
    int alignment = 0;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XRotatableLabel)
};

/**
    A column of texts, one per row of the row height, each on its own
    background strip with a pixel's gap below and at both sides; turned and
    aligned as the label. A row shows its alternate text when one is set and
    not empty. The list keeps copies of the texts it is given.
*/
class XRotatableLabelList : public XRotatableLabel
{
public:
    XRotatableLabelList (juce::Colour backgroundColour, juce::Colour textColour);

    /** Copies count texts; alternate texts of another count are dropped. */
    void XsetTexts (const juce::String* texts, int count);

    /** Copies count alternate texts, only when count is the number of texts;
        otherwise changes nothing. */
    void XsetAlternateTexts (const juce::String* alternates, int count);

    void paint (juce::Graphics&) override;

private:
    static juce::StringArray copyOf (const juce::String* texts, int count);

    juce::StringArray texts, alternateTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XRotatableLabelList)
};
