/*
 * Keeps a picture's name, bytes and marks in one PanelImage and passes loading, saving and
 * registration on to it. An edit of the name row raises a reload request, and XloadImageData is
 * the call that fetches bytes by that name. The drawing export hands over a pointer to the bytes,
 * while the web export writes the name alone.
 */
#include "panels/XDrawingImageComponent.h"

#include "containers/ProjectImageFiles.h"
#include "foundation/XDXFPrimitives.h"
#include "foundation/XLog.h"
#include "model/XObjectPropertyTable.h"
#include "model/XWebScriptText.h"

namespace
{
    constexpr int imageNameRow = 31;

    // The file name of a path or name, without folder and extension; either
    // separator counts, as names come from Windows and Linux projects alike.
    juce::String getBaseName (const juce::String& imageName)
    {
        // The later of the two separators wins. When neither occurs both searches give -1, so the
        // substring starts at 0 and the whole name is kept.
        const auto fileName = imageName.substring (juce::jmax (imageName.lastIndexOfChar ('/'),
                                                               imageName.lastIndexOfChar ('\\')) + 1);
        // The dot is looked for after the folder is gone, so a dot in a folder name cuts nothing.
        // Only the last one counts: "art.old/logo.v2.jpg" gives "logo.v2".
        const int dot = fileName.lastIndexOfChar ('.');
        return dot >= 0 ? fileName.substring (0, dot) : fileName;
    }
}

XDrawingImageComponent::XDrawingImageComponent() = default;

//==============================================================================
void XDrawingImageComponent::XobjectInitialize()
{
    image.sysMark = true;
    image.reloadPending = false;
    XDrawingComponent::XobjectInitialize();
    setSize (60, 60);
}

void XDrawingImageComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDrawingComponent::XobjectClone (target, complete);

    auto* other = dynamic_cast<XDrawingImageComponent*> (&target);

    if (other == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDrawingImageComponent::XobjectClone: Invalid object type!");
        return;
    }

    // The image state is assigned as a whole, including a pending reload request, whatever the
    // value of complete.
    other->image = image;
}

bool XDrawingImageComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDrawingComponent::XloadXMLAttribute (element))
        return false;

    image.load (element);
    return true;
}

bool XDrawingImageComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // The image's attributes follow the inherited ones and are not attempted once an inherited
    // write has failed.
    return XDrawingComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && image.save (stream);
}

bool XDrawingImageComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDrawingComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (imageNameRow, areOwnRowsReadOnly (permission1, permission2), image.name);
    return true;
}

bool XDrawingImageComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base is asked first, and true means it has taken the row. The image name is handled only
    // when the base declines.
    if (XDrawingComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber != imageNameRow)
        return false;

    // The steps below test image.name as this call leaves it, not the value that was typed.
    image.setEnteredName (value.toString(), ProjectImageFiles::findProjectFolder (*this));
    // An empty name leaves nothing to load, so it also withdraws a request raised by an earlier
    // edit.
    image.reloadPending = image.name.isNotEmpty();

    if (image.name.isEmpty())
        image.data.reset();

    XsetModified (true);
    return true;
}

//==============================================================================
bool XDrawingImageComponent::XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin,
                                                   juce::Point<int>, int& handleCounter, juce::uint32)
{
    // The extension is replaced, not kept: "art/logo.jpg" is looked up as "logo.png".
    auto& imageDefinition = XUtility::XfindOrAddDXFImageDef (getBaseName (image.name) + ".png", handleCounter);
    // Only the address is stored. This item must stay alive, with its bytes unchanged, until the
    // drawing has been completely written.
    imageDefinition.imageData = &image.data;

    const auto position = getDXFPosition (origin);
    // The item's height is not passed on; the width alone sets the size asked for here.
    return XUtility::XwriteDXFImage (dxf, handleCounter, getWidth(), imageDefinition, position.x, position.y);
}

bool XDrawingImageComponent::XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                                ParameterPageMap& pageMap, int pageIndex, int& objectCounter)
{
    // The name stands between double quotes in the script, so a quote or a backslash from a
    // Windows path has to be escaped.
    return writeWebEntry (pageStream, scriptStream, pageMap, pageIndex, objectCounter, "Image",
                          "image:\"" + XWebScriptText::escapeForScriptString (image.name) + "\"\n",
                          "   <!-- Image -->\n"
                          "   <div class=\"XImageObject\" id=\"" + getWebObjectName() + "_Obj\" ></div>\n");
}

//==============================================================================
bool XDrawingImageComponent::XloadImageData (juce::String& errorText)
{
    // The check acts in debug builds only. The project folder is searched for starting from this
    // item, so the result depends on where the item is placed.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return image.loadImageData (ProjectImageFiles::findProjectFolder (*this), errorText);
}

bool XDrawingImageComponent::xloadImageFile (const juce::String& path, juce::String& errorText)
{
    // Unlike XloadImageData, this takes an explicit path and passes no project folder along.
    return image.loadImageFile (path, errorText);
}

bool XDrawingImageComponent::XassignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag,
                                                  juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return image.assignPanelImageID (panelImages, errorFlag, errorText);
}
