#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

class XControlPanelContainer;

/**
    How a control panel looks behind its controls, as its editor and its
    display paint it: a background picture, or a fill colour, or nothing.

    apply takes the panel's colour and image texts (at construction and on
    every appearance change). The picture is the panel's loaded image bytes,
    else the file the image text names below the project's folder; that file
    is read only when it is a regular file of at most maxImageFileBytes,
    because the name comes from a project file and a pipe or a device would
    block the message thread. A picture that cannot be read keeps the one
    shown before; an empty image text drops it.

    Colour texts: empty, "transparentBlack" or a picture mean no fill;
    "transparentWhite" and "transparent" fill with the default colour; any
    other text is a colour name (the default colour when unknown).

    A plain value owned by its editor or display; message thread only.
*/
class PanelAppearance
{
public:
    static constexpr juce::int64 maxImageFileBytes = 32 * 1024 * 1024;

    /** The fill of the special texts and of unknown colour names. */
    static juce::Colour getDefaultColour();

    /** Takes the colour and image texts. A display passes its canvas size, to
        which the picture is rescaled; an editor passes none and keeps the
        picture as read. */
    void apply (const XControlPanelContainer* panel, const juce::String& colourText, const juce::String& imageText,
                juce::Point<int> rescaleTo = {});

    bool hasImage() const noexcept                  { return image.isValid(); }
    const juce::Image& getImage() const noexcept    { return image; }

    /** Whether the panel is filled, and with what. */
    bool hasFill() const noexcept                   { return fill.has_value(); }
    juce::Colour getFill() const noexcept           { return fill.value_or (juce::Colour()); }

    /** Whether the fill is a named colour, on which an editor draws its grid
        in the transparent style; with a picture, whether there is one. */
    bool wantsTransparentGrid() const noexcept      { return transparentGrid; }

private:
    void loadImage (const XControlPanelContainer* panel, const juce::String& imageText, juce::Point<int> rescaleTo);

    juce::Image image;
    std::optional<juce::Colour> fill;
    bool transparentGrid = false;
};
