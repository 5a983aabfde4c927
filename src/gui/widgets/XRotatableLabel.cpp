/*
 * Draws text turned by quarter turns, as one label or as a column of rows. The setters only store;
 * resized makes the stored rotation into a component transform, and paint then works in unturned
 * coordinates. The list inherits turn, alignment and colours but replaces paint completely, so the
 * label's own text and font height have no effect in it.
 */
#include "gui/widgets/XRotatableLabel.h"
#include "gui/widgets/TextFitting.h"

#include <optional>

namespace
{
    constexpr int maximumLines = 100;
    constexpr int rowTextInset = 5;

    // JUCE applies the transform after the component's position, so the position turns too: with
    // turn 1, a label 100 by 20 at (-30, 50) covers x 50 to 70 and y 30 to 130.
    std::optional<juce::AffineTransform> transformFor (int turns, int width, int height)
    {
        const auto w = (float) width;
        const auto h = (float) height;

        switch (turns)
        {
            case 1:  return juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, w);
            case 2:  return juce::AffineTransform (-1.0f, 0.0f, w, 0.0f, -1.0f, h);
            case 3:  return juce::AffineTransform (0.0f, -1.0f, w, 1.0f, 0.0f, 0.0f);
            default: return std::nullopt;
        }
    }
}

XRotatableLabel::XRotatableLabel() = default;

XRotatableLabel::XRotatableLabel (juce::Colour background, juce::Colour textColourToUse)
    : backgroundColour (background), textColour (textColourToUse)
{
}

void XRotatableLabel::XsetColours (juce::Colour background, juce::Colour textColourToUse)
{
    backgroundColour = background;
    textColour = textColourToUse;
}

// The turn takes effect at the next size change, so it must be set before the size.
void XRotatableLabel::XsetOrientation (int newRotation, int newAlignment)
{
    rotation = newRotation;
    alignment = newAlignment;
}

void XRotatableLabel::resized()
{
    if (auto transform = transformFor (rotation, getWidth(), getHeight()))
        setTransform (*transform);
}

juce::Justification XRotatableLabel::horizontalJustification() const
{
    switch (alignment)
    {
        case 1:  return juce::Justification::left;
        case 0:  return juce::Justification::horizontallyCentred;
        default: return juce::Justification::right;
    }
}

void XRotatableLabel::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());
    g.setFont (fontHeight);
    g.setColour (textColour);
    TextFitting::draw (g, text, getLocalBounds(), horizontalJustification(), maximumLines);
}

//==============================================================================
XRotatableLabelList::XRotatableLabelList (juce::Colour background, juce::Colour textColourToUse)
    : XRotatableLabel (background, textColourToUse)
{
}

juce::StringArray XRotatableLabelList::copyOf (const juce::String* source, int count)
{
    juce::StringArray copy;

    if (source != nullptr)
        for (int i = 0; i < count; ++i)
            copy.add (source[i]);

    return copy;
}

void XRotatableLabelList::XsetTexts (const juce::String* newTexts, int count)
{
    // A null pointer empties the list. Three texts replaced by three others keep their alternates,
    // and the non-empty ones go on hiding the new texts.
    texts = copyOf (newTexts, count);

    if (alternateTexts.size() != texts.size())
        alternateTexts.clear();
}

void XRotatableLabelList::XsetAlternateTexts (const juce::String* alternates, int count)
{
    if (alternates != nullptr && count == texts.size())
        alternateTexts = copyOf (alternates, count);
}

void XRotatableLabelList::paint (juce::Graphics& g)
{
    if (texts.isEmpty())
        return;

    const auto width = getWidth();

    g.setColour (backgroundColour);

    // All strips come before the text, so no strip covers a neighbour's letters. At width 100 and
    // row height 20, row 2 fills x 1 to 99 and y 40 to 59.
    for (int row = 0; row < texts.size(); ++row)
        g.fillRect (1, row * rowHeight, width - 2, rowHeight - 1);

    g.setFont ((float) rowHeight);
    g.setColour (textColour);

    for (int row = 0; row < texts.size(); ++row)
    {
        // StringArray gives an empty string for an index out of range, so a list without
        // alternates falls back to its texts.
        const auto& alternate = alternateTexts[row];
        TextFitting::draw (g, alternate.isNotEmpty() ? alternate : texts[row], { rowTextInset, row * rowHeight, width - 2 * rowTextInset, rowHeight }, horizontalJustification());
    }
}
