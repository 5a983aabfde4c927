/*
 * Chooses the picture of an image element and paints it stretched over the bounds. Initialisation
 * tries the named file, then the embedded resource, then a blank picture; each later refresh
 * replaces that choice with the model's own picture. Painting uses whichever picture was stored
 * last.
 */
#include "gui/views/XGUIDrawingImageComponent.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "gui/views/PanelPicture.h"
#include "panels/PanelImageFile.h"
#include "panels/XDrawingImageComponent.h"

XGUIDrawingImageComponent::XGUIDrawingImageComponent (XComponent* dataModel) : XGUIDrawingInactiveComponent (dataModel)
{
    // The element is painted from a cached image, so a new picture appears only after a repaint,
    // which XobtainDataFromModel requests.
    setBufferedToImage (true);
}

XDrawingImageComponent* XGUIDrawingImageComponent::getImageModel() const
{
    return dynamic_cast<XDrawingImageComponent*> (XgetDataModel());
}

void XGUIDrawingImageComponent::XobjectInitialize()
{
    XGUIDrawingInactiveComponent::XobjectInitialize();

    if (auto* image = getImageModel())
        setPicture (pictureOfNamedFile (image->getImageName()));
}

juce::Image XGUIDrawingImageComponent::pictureOfNamedFile (const juce::String& imageName)
{
    const juce::File folder (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    juce::MemoryBlock bytes;
    // Stays "missing" when the name is empty or the folder is not an absolute path, so those cases
    // go to the resource without a warning.
    auto outcome = PanelImageFile::Outcome::missing;

    if (imageName.isNotEmpty() && juce::File::isAbsolutePath (folder.getFullPathName()))
        outcome = PanelImageFile::readNamedFile (folder, imageName, maxFileBytes, bytes);

    // A file that was read but cannot be decoded does not end the search; it falls through to the
    // resource and is not logged.
    if (outcome == PanelImageFile::Outcome::read)
        if (auto decoded = PanelPicture::decode (bytes); decoded.isValid())
            return decoded;

    if (auto builtIn = PanelPicture::fromResource (imageName); builtIn.isValid())
        return builtIn;

    // Reached only when no resource fits either: a file over the limit whose name matches a
    // resource shows that resource without a warning.
    if (outcome == PanelImageFile::Outcome::tooLarge)
        XUtility::XlogMessage (XUtility::XlogWarning, "XGUIDrawingImageComponent::XobjectInitialize: Image file too large.");
    else if (outcome == PanelImageFile::Outcome::refusedName)
        XUtility::XlogMessageString (XUtility::XlogWarning, "XGUIDrawingImageComponent::XobjectInitialize: Image file name refused: "
                                                            + imageName);

    return PanelPicture::blank();
}

void XGUIDrawingImageComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();

    if (auto* image = getImageModel())
        setPicture (PanelPicture::ofModel (*image));

    repaint();
}

void XGUIDrawingImageComponent::paint (juce::Graphics& g)
{
    XGUIDrawingInactiveComponent::paint (g);

    // The picture's proportions are not kept: a square picture in a 200 by 100 element is drawn
    // twice as wide as high.
    if (getPicture().isValid())
        g.drawImage (getPicture(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
