#pragma once

#include <juce_core/juce_core.h>

/**
    The images a touch or PC panel device pushes with its panel file, in the
    order the panel's buttons registered them; each gets the name the panel
    file refers to it by.

    Reference-counted: made by the device's compile, held until its push hands
    it on. One thread at a time. Never fails.
*/
class XHalvoranPanelImageConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XHalvoranPanelImageConfig>;

    XHalvoranPanelImageConfig() = default;

    void XsetDeviceID (juce::uint64 newDeviceID) noexcept   { deviceID = newDeviceID; }
    juce::uint64 getDeviceID() const noexcept               { return deviceID; }

    /** Appends the image and answers its name: "PanelImage_" and the new
        number of images ("PanelImage_1" for the first). */
    juce::String XaddImage (juce::MemoryBlock imageData)
    {
        images.add (new juce::MemoryBlock (std::move (imageData)));
        return "PanelImage_" + juce::String (images.size());
    }

    /** Drops every image. */
    void XclearImages()                                     { images.clear(); }

    int getNumImages() const noexcept                       { return images.size(); }

    /** The image of a name's number less one; null outside the list. */
    const juce::MemoryBlock* getImage (int index) const noexcept { return images[index]; }

private:
    juce::uint64 deviceID = 0;
    juce::OwnedArray<juce::MemoryBlock> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranPanelImageConfig)
};
