#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


/**
    The pictures of panel items: decoded image bytes, embedded resources by
    name, and the blank placeholder "BlankImage_png" that stands in for any
    picture that cannot be had.

    Stateless; message thread only (the model loads run there).
*/
struct PanelPicture
{
    static constexpr const char* blankResourceName = "BlankImage_png";

    /** An invalid image for bytes that are empty or no picture. */
    static juce::Image decode (const juce::MemoryBlock& bytes);

    /** An invalid image when no resource has the name. */
    static juce::Image fromResource (const juce::String& resourceName);

    static juce::Image blank();

    /** The model's stored bytes unless its name changed since; else the
        bytes the model loads from its name; else the blank picture. */
    template <typename ImageModel>
    static juce::Image ofModel (ImageModel& model)
    {
        juce::String ignored;

        if (model.hasUsableImageData() || model.XloadImageData (ignored))
            if (auto picture = decode (model.getImageData()); picture.isValid())
                return picture;

        return blank();
    }
};
