/*
 * Keeps the name registry in step with the stored definitions and writes protocols as XML. Adding
 * checks a custom protocol's identifier and name, lets the base library take ownership, and only
 * then registers the name and raises the process-wide highest identifier. Export to a caller's
 * stream takes three calls in order: header, protocols, footer. The custom file is written in one
 * pass through a save callback, using the same start and end helpers, so both outputs share one
 * frame.
 */
#include "model/XGenericProtocolDefinitionLibrary.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDataHolderFiles.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"

namespace E = XDefinitionXMLNames::Elements;

namespace
{
    // Callers wrap this in juce::String before appending, since two plain character pointers
    // cannot be added.
    constexpr const char* updateOrigin = "XGenericProtocolDefinitionLibrary::XupdateCustomGenericProtocolXML: ";

    bool writeLibraryStart (juce::OutputStream& stream)
    {
        return XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::general)
            && XUtility::writeToStream (stream, "\n<", E::library, ">\n");
    }

    // Closes the LIBRARY element only. The file footer is a separate step for the callers, which
    // lets them log the two failures with different messages.
    bool writeLibraryEnd (juce::OutputStream& stream)
    {
        return XUtility::writeToStream (stream, "\n</", E::library, ">\n");
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
void XGenericProtocolDefinitionLibrary::XreleaseLibrary()
{
    XObjectDefinitionLibrary::XreleaseLibrary();
    // Names left behind would make a later add refuse a custom protocol whose name belonged to a
    // released definition.
    names.XclearNames();
}

bool XGenericProtocolDefinitionLibrary::xaddDefinition (std::unique_ptr<XObjectDefinition> definition)
{
    // Name, identifier and custom flag are taken before the move below, after which the pointer is
    // empty and the object may be gone. A null definition yields an empty name, identifier 0 and
    // not custom, so it passes both checks and the base class decides on it.
    const auto name = definition != nullptr ? definition->XgetName() : juce::String();
    const auto identifier = definition != nullptr ? definition->XgetID() : 0;
    const auto* protocol = dynamic_cast<const XGenericProtocolDefinition*> (definition.get());
    // Only custom protocols face the two checks below; a shipped one goes straight to the base
    // class.
    const bool custom = protocol != nullptr && protocol->XisCustom();

    // Devices and controls name a protocol by its identifier, the screens by
    // its name: a user's protocol must take neither from another.
    if (custom && ! XGenericProtocolDefinition::isUserIdentifier (identifier))
    {
        logError ("XGenericProtocolDefinitionLibrary::xaddDefinition: Custom protocol id outside the user range:"
                  + juce::String (identifier) + " " + name);
        return false;
    }

    if (custom && names.XisNameUsed (name))
    {
        logError ("XGenericProtocolDefinitionLibrary::xaddDefinition: Duplicate protocol name:" + name);
        return false;
    }

    // A definition refused as a duplicate identifier is gone: its name is not in use.
    if (! XObjectDefinitionLibrary::xaddDefinition (std::move (definition)))
        return false;

    names.XaddName (name);

    // Raised only after the add succeeded, so a refused definition uses up no identifier. The
    // range check above makes the cast lossless. From 2500000, adding 2500007 raises the mark to
    // 2500007, and adding 2500003 afterwards leaves it there.
    if (custom)
        XGenericProtocolDefinition::XraiseHighestCustomID ((juce::uint32) identifier);

    return true;
}

void XGenericProtocolDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    // The name has to be read before the base removal, which may destroy the definition.
    if (definition != nullptr)
        names.XremoveName (definition->XgetName());

    XObjectDefinitionLibrary::xremoveDefinition (definition);
}

bool XGenericProtocolDefinitionLibrary::XisNameUsed (const juce::String& name) const
{
    return names.XisNameUsed (name);
}

// With "Gain" and "Gain-1" registered, the candidate goes from "Gain" to "Gain-1" to "Gain-2",
// which is returned. Since nothing is reserved, a second call before the add gives the same name
// again.
juce::String XGenericProtocolDefinitionLibrary::XgenerateUniqueName (const juce::String& name) const
{
    // Each candidate counts up or grows, so the walk ends past the registered names.
    auto candidate = name;

    while (names.XisNameUsed (candidate))
        candidate = names.XgenerateUniqueName (candidate);

    return candidate;
}

//==============================================================================
bool XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader (juce::OutputStream* stream) const
{
    if (stream == nullptr)
        return false;

    if (! writeLibraryStart (*stream))
    {
        logError ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader: Error writing header");
        return false;
    }

    return true;
}

bool XGenericProtocolDefinitionLibrary::XexportGenericProtocolXML (juce::OutputStream* stream, int identifier) const
{
    if (stream == nullptr)
        return false;

    auto* definition = XfindDefinitionByID (identifier);

    if (definition == nullptr)
        return false;

    auto* protocol = dynamic_cast<const XGenericProtocolDefinition*> (definition);

    if (protocol == nullptr)
        return true;

    // Writes just the one element; the caller must already have written the header to the same
    // stream and must write the footer after the last protocol.
    if (! protocol->XexportXML (*stream))
    {
        logError ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXML: Error writing protocol XML");
        return false;
    }

    return true;
}

bool XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter (juce::OutputStream* stream) const
{
    if (stream == nullptr)
        return false;

    if (! writeLibraryEnd (*stream))
    {
        logError ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing end tag");
        return false;
    }

    if (! XUtility::XwriteXMLFileFooter (*stream))
    {
        logError ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing footer");
        return false;
    }

    return true;
}

//==============================================================================
juce::File XGenericProtocolDefinitionLibrary::XgetCustomProtocolFile()
{
    const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    // Without an application data folder the path would start at the file-system root.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile (XcustomProtocolFolderName).getChildFile (XDefinitionLibraryManager::XcustomProtocolFileName);
}

bool XGenericProtocolDefinitionLibrary::XupdateCustomGenericProtocolXML() const
{
    // A null file here means there is no usable data folder; the test below then skips the save.
    const auto target = XgetCustomProtocolFile();
    // The save reports one bool, so these two flags tell its failures apart. Not started means the
    // stream never opened; started but not written means the writer failed and logged its own
    // line; written but not saved means the finished file could not replace the target.
    bool contentStarted = false;
    bool contentWritten = false;

    const auto saved = target != juce::File()
                    && DataHolderFiles::saveDataFolderFile (target, [&] (juce::OutputStream& stream)
                       {
                           // Set before any writing, so a refused header already counts as a
                           // content failure and not as a missing temporary file.
                           contentStarted = true;
                           contentWritten = writeCustomProtocols (stream);
                           return contentWritten;
                       });

    if (saved)
        return true;

    // A failed write has logged its own line already.
    if (! contentStarted)
        logError (juce::String (updateOrigin) + "Error creating temp file");
    else if (contentWritten)
        logError (juce::String (updateOrigin) + "Error copying temp file");

    return false;
}

bool XGenericProtocolDefinitionLibrary::writeCustomProtocols (juce::OutputStream& stream) const
{
    if (! writeLibraryStart (stream))
    {
        logError (juce::String (updateOrigin) + "Error writing header");
        return false;
    }

    // A local copy, so sorting leaves the library's own order alone. Ascending identifiers keep
    // the file's order independent of the order in which protocols were added.
    auto identifiers = XgetDefinitionIDList();
    identifiers.sort();

    for (const auto identifier : identifiers)
    {
        // Shipped protocols and definitions of other classes are left out. With no custom protocol
        // at all, the file is still written, with an empty LIBRARY element.
        const auto* protocol = dynamic_cast<const XGenericProtocolDefinition*> (XfindDefinitionByID (identifier));

        if (protocol == nullptr || ! protocol->XisCustom())
            continue;

        // The false return travels through the callback to the save, which then leaves the
        // previous file in place.
        if (! protocol->XexportXML (stream))
        {
            logError (juce::String (updateOrigin) + "Error writing protocol XML");
            return false;
        }
    }

    if (! writeLibraryEnd (stream))
    {
        logError (juce::String (updateOrigin) + "Error writing end tag");
        return false;
    }

    if (! XUtility::XwriteXMLFileFooter (stream))
    {
        logError (juce::String (updateOrigin) + "Error writing footer");
        return false;
    }

    return true;
}
