/*
 * Holds one panel picture's name and bytes in step and hands them to the panel image list. A saved
 * element is read back by load, while loadImageData turns a name into bytes, trying the project
 * folder first and the embedded resources second. During a panel push, assignPanelImageID trades
 * the name for the key of the registered bytes. The bytes may lag behind a changed name;
 * reloadPending marks that state and a successful loadImageData ends it. Failures the user should
 * see come back as text taken from the message table.
 */
#include "panels/PanelImage.h"

#include "containers/ProjectImageFiles.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XMemoryBlockText.h"
#include "foundation/XTextChecks.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"
#include "panels/PanelImageFile.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Values = XObjectXMLNames::Values;

namespace
{
    // Positions in the message table, so a number changed here picks a different text.
    enum MessageRow
    {
        fileNotFoundRow = 80,
        fileTooLargeRow = 81,
        fileNotOpenedRow = 82,
        noImageNameRow = 83,
        emptyImageRow = 84
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // The bytes are replaced only after the lookup has succeeded, so a miss keeps the earlier
    // picture. A name such as "my-logo.png" is looked up as "my_logo_png".
    bool copyEmbeddedResource (const juce::String& imageName, juce::MemoryBlock& data)
    {
        std::int32_t size = 0;
        const auto resourceName = XUtility::XreplaceDashesAndDotsWithUnderscores (imageName);
        const auto* bytes = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);

        if (bytes == nullptr)
            return false;

        data.replaceAll (bytes, (size_t) size);
        return true;
    }
}

PanelImage& PanelImage::operator= (const PanelImage& other)
{
    XUtility::XcopyBytes (data, other.data);
    name = other.name;
    sysMark = other.sysMark;
    reloadPending = other.reloadPending;
    return *this;
}

void PanelImage::load (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    name = XreadText (element, Attributes::image);
    XUtility::decodeMemoryBlockText (XreadText (element, Attributes::imageData), data);
    sysMark = XreadFlag (element, Attributes::sys);
}

bool PanelImage::save (juce::OutputStream& stream) const
{
    using XObjectXML::XwriteAttribute;

    // An image the resources hold under this very name is found there again.
    const bool withData = ! data.isEmpty() && ! XUtility::XhasNamedResource (name);

    // Each part is either not needed or has to be written; the && chain stops at the first failed
    // write, so no later attribute is attempted.
    return (name.isEmpty() || XObjectXML::writeEncodedAttribute (stream, Attributes::image, name))
        && (! withData || XwriteAttribute (stream, Attributes::imageData, data.toBase64Encoding()))
        && (! sysMark || XwriteAttribute (stream, Attributes::sys, Values::trueText));
}

//==============================================================================
void PanelImage::setEnteredName (const juce::String& entered, const juce::File& projectFolder)
{
    name = ProjectImageFiles::nameForEntered (entered, projectFolder, maxImageFileBytes);
}

bool PanelImage::loadImageData (const juce::File& projectFolder, juce::String& errorText)
{
    if (name.isEmpty())
    {
        errorText = message (noImageNameRow);
        return false;
    }

    const auto file = ProjectImageFiles::resolve (name, projectFolder);

    // The resource is tried when no file was resolved and also when the file could not be read.
    // The file attempt may already have set errorText, so success is told by the result alone.
    if ((file != juce::File() && loadImageFile (file.getFullPathName(), errorText)) || copyEmbeddedResource (name, data))
    {
        reloadPending = false;
        return true;
    }

    errorText = message (fileNotFoundRow) + name;
    return false;
}

bool PanelImage::loadImageFile (const juce::String& path, juce::String& errorText)
{
    // A juce::File needs an absolute path. Anything else becomes the empty File, which readFile
    // answers with missing.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    juce::MemoryBlock bytes;

    switch (PanelImageFile::readFile (file, maxImageFileBytes, bytes))
    {
        case PanelImageFile::Outcome::read:
            // The file was read into a local block, so the old picture is given up only here,
            // after a complete read.
            data = std::move (bytes);
            return true;

        case PanelImageFile::Outcome::tooLarge:
            errorText = message (fileTooLargeRow) + juce::String (file.getSize());
            return false;

        case PanelImageFile::Outcome::unreadable:
            // A folder is not found; a device or a pipe is not opened.
            errorText = message (file.isDirectory() ? fileNotFoundRow : fileNotOpenedRow) + path;
            return false;

        case PanelImageFile::Outcome::missing:
        case PanelImageFile::Outcome::refusedName:
            break;
    }

    // Reached for a missing file. The refusedName case comes only from readNamedFile, not from
    // readFile, and is listed so that the switch names every outcome.
    errorText = message (fileNotFoundRow) + path;
    return false;
}

bool PanelImage::assignPanelImageID (XHalvoranPanelImageConfig& panelImages, int& errorFlag, juce::String& errorText)
{
    // Without bytes there is nothing to upload: an item without a picture keeps
    // its empty name, so that the next push does not take it for a lost one.
    if (data.isEmpty())
    {
        if (name.isNotEmpty())
        {
            if (errorFlag == 0)
                errorFlag = 1;

            errorText << message (emptyImageRow) << name << "\n";
        }

        return true;
    }

    // The bytes stay in data, so a later push registers them again and takes the key answered
    // then.
    name = panelImages.XaddImage (data);
    sysMark = true;
    return true;
}
