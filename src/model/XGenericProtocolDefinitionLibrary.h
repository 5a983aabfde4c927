#pragma once

#include "model/XGenericProtocolDefinition.h"
#include "model/XObjectDefinitionLibrary.h"
#include "model/XUniqueName.h"

/**
    The generic-protocol library: the shipped protocols and the user's own
    (CustomGenericProtocolConf.xml in the folder "ConfigXML" of the
    application data folder), with a registry of the protocol names in use,
    letter case ignored. Adding registers a definition's name, removing
    forgets it, release empties the registry.

    It also writes protocol XML: a library file's header, one protocol and
    its footer onto a caller's stream (the stream stays the caller's), and
    the whole custom file, which holds every custom definition in ascending
    identifier order and is saved atomically, so a failed save leaves the
    previous file whole. Failures are logged at XlogError and reported as
    false.

    Same ownership as XObjectDefinitionLibrary. Message thread only: loaded at
    start-up, changed and saved by the protocol screens, written by device
    pushes started from the user interface.
*/
class XGenericProtocolDefinitionLibrary final : public XObjectDefinitionLibrary
{
public:
    /** The folder of the application data folder that holds the user's
        protocol file (XDefinitionLibraryManager::XcustomProtocolFileName), as
        the library loader reads it. */
    static constexpr const char* XcustomProtocolFolderName = "ConfigXML";

    XGenericProtocolDefinitionLibrary() = default;

    const char* XgetLibraryClassName() const override   { return "XGenericProtocolDefinitionLibrary"; }

    /** The common release; then the registry holds no name. */
    void XreleaseLibrary() override;

    //==============================================================================
    /** Whether a protocol of this name (letter case ignored) is registered. */
    bool XisNameUsed (const juce::String& name) const;

    /** A protocol name not registered yet: the name itself when it is free,
        else the first free one of its XUniqueName::XgenerateUniqueName
        successors ("Gain", "Gain-1", "Gain-2", ...). Registers nothing. */
    juce::String XgenerateUniqueName (const juce::String& name) const;

    //==============================================================================
    /** The common file header of XML type 4, then a line feed, "<LIBRARY>" and
        a line feed. False for a null stream; a refused write logs
        "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader:
        Error writing header". */
    bool XexportGenericProtocolXMLHeader (juce::OutputStream* stream) const;

    /** The DEFINITION element of the protocol with the identifier. False for a
        null stream and, without a message, for an identifier the library does
        not hold; true without writing for a definition of another class; a
        refused write logs "...::XexportGenericProtocolXML: Error writing
        protocol XML". */
    bool XexportGenericProtocolXML (juce::OutputStream* stream, int identifier) const;

    /** A line feed, "</LIBRARY>" and a line feed, then the common file footer.
        False for a null stream; a refused write logs
        "...::XexportGenericProtocolXMLFooter: Error writing end tag" or
        "...: Error writing footer". */
    bool XexportGenericProtocolXMLFooter (juce::OutputStream* stream) const;

    /** Rewrites the custom file from the library's custom definitions through
        its temporary file "temp_CustomGenericProtocolConf.xml" (missing
        folders are created), as a file of the data folder: no link there is
        followed (DataHolderFiles::saveDataFolderFile). Each failure logs
        "XGenericProtocolDefinitionLibrary::XupdateCustomGenericProtocolXML: "
        and one of "Error creating temp file" (also without an application
        data folder), "Error writing header", "Error writing protocol XML",
        "Error writing end tag", "Error writing footer" or "Error copying temp
        file" (the target could not be replaced, for example because it is
        write-protected; the temporary file stays), and gives false. */
    bool XupdateCustomGenericProtocolXML() const;

    /** Where the custom file goes; a null file without an absolute
        application data folder. */
    static juce::File XgetCustomProtocolFile();

protected:
    /** The common add; the name is registered when the definition was entered. */
    bool xaddDefinition (std::unique_ptr<XObjectDefinition> definition) override;

    /** The name is forgotten, then the common removal. */
    void xremoveDefinition (XObjectDefinition* definition) override;

    std::unique_ptr<XObjectDefinition> xcreateDefinition() const override
    {
        return std::make_unique<XGenericProtocolDefinition>();
    }

private:
    bool writeCustomProtocols (juce::OutputStream& stream) const;

    XUniqueName names;
};
