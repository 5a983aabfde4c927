#pragma once

#include "panels/PanelImage.h"
#include "panels/XDrawingComponent.h"

/**
    A button that switches a multi-page control panel to another page,
    showing a text label (button type 1) or an image (type 2) (type
    identifier 112016; 80 x 40 by default; panels only).

    Saved: BUTTON_TYPE when not 0, PAGE_NAME and NAME (the button label) when
    not empty (entity-encoded), then IMAGE, IMAGE_DATA and SYS (see
    PanelImage). Property rows 85 (button type), 21 (page name), then 83 (the
    label) for a text button or 84 (the image name) for an image button.

    In the web panel it links to the page's file by the same safe name the
    page is written under (XWebPageFileName). It draws nothing into the
    system drawing.

    Owned by its container; message thread only. A clone into another class
    is logged as an error and copies nothing of the button's own.
*/
class XDrawingPageButtonComponent : public XDrawingComponent
{
public:
    enum ButtonType
    {
        textLabelButton = 1,
        imageButton = 2
    };

    XDrawingPageButtonComponent();

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Setting the image name always asks for the bytes to be loaded again,
        also for an empty name. The same button type again gives false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    /** Loads the bytes from the image name (PanelImage::loadImageData); the
        widgets call it for an image button without usable bytes. */
    bool XloadImageData (juce::String& errorText);

    /** Reads one image file into the bytes (PanelImage::loadImageFile). */
    bool xloadImageFile (const juce::String& path, juce::String& errorText);

    /** Registers the bytes for a panel push (PanelImage::assignPanelImageID);
        a text button without an image is registered too. */
    bool XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText) override;

    //==============================================================================
    int getButtonType() const noexcept                      { return buttonType; }
    const juce::String& getPageName() const noexcept        { return pageName; }
    const juce::String& getButtonLabel() const noexcept     { return buttonLabel; }
    const juce::MemoryBlock& getImageData() const noexcept  { return image.data; }
    bool hasUsableImageData() const noexcept                { return image.hasUsableImageData(); }
    const juce::String& getImageName() const noexcept       { return image.name; }
    bool hasSysMark() const noexcept                        { return image.sysMark; }

private:
    int buttonType = textLabelButton;
    juce::String pageName;
    juce::String buttonLabel;
    PanelImage image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDrawingPageButtonComponent)
};
