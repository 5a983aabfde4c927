#pragma once

#include "panels/PanelImage.h"
#include "panels/XDrawingComponent.h"

/**
    A picture on a panel or on the system view (type identifiers 112101 and
    70015; 60 x 60 by default; panels only). Its bytes travel with the
    project; the widget that shows it decodes them.

    Saved: IMAGE, IMAGE_DATA and SYS (see PanelImage). Property row 31, the
    image name; a new name asks for the bytes to be loaded again, an empty
    one drops them.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the image's own.
*/
class XDrawingImageComponent : public XDrawingComponent
{
public:
    XDrawingImageComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** An IMAGE entity the width of the item, referring to the image
        definition "<file name without folder and extension>.png", which
        records the item's bytes for the drawing's picture files. The bytes
        must outlive the export. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    /** Loads the bytes from the image name (PanelImage::loadImageData); the
        widgets call it for an item without usable bytes. */
    bool XloadImageData (juce::String& errorText);

    /** Reads one image file into the bytes (PanelImage::loadImageFile). */
    bool xloadImageFile (const juce::String& path, juce::String& errorText);

    /** Registers the bytes for a panel push (PanelImage::assignPanelImageID). */
    bool XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText) override;

    //==============================================================================
    const juce::MemoryBlock& getImageData() const noexcept  { return image.data; }
    bool hasUsableImageData() const noexcept                { return image.hasUsableImageData(); }
    const juce::String& getImageName() const noexcept       { return image.name; }
    bool hasSysMark() const noexcept                        { return image.sysMark; }

private:
    PanelImage image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingImageComponent)
};
