#pragma once

#include "gui/views/XGUIDrawingComponent.h"

class XDrawingImageComponent;

/**
    The picture element of a panel (XDrawingImageComponent, GUI type
    501305): the model's picture stretched over the element, painted through
    a cached image of itself.

    At initialisation the IMAGE file is looked up in the application folder:
    a plain file name only (no folder part), a regular file of at most 2 MiB
    (PanelImageFile). Otherwise the embedded resource of that name stands in,
    and failing that "BlankImage_png"; a file too large or a name refused is
    logged. On every refresh the model's bytes are shown, loaded anew from
    the name when it changed.

    Message thread only.
*/
class XGUIDrawingImageComponent final : public XGUIDrawingInactiveComponent
{
public:
    static constexpr juce::int64 maxFileBytes = 2097152;

    explicit XGUIDrawingImageComponent (XComponent* dataModel);

    /** The sizable initialisation, then the picture of the IMAGE file. */
    void XobjectInitialize() override;

    /** The sizable part, then the model's picture. */
    void XobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;

private:
    XDrawingImageComponent* getImageModel() const;
    juce::Image pictureOfNamedFile (const juce::String& imageName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIDrawingImageComponent)
};
