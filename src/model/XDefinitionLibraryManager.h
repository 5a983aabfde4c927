#pragma once

#include "model/XObjectDefinitionLibrary.h"

#include <array>
#include <memory>

class XDeviceModelDefinition;
class XDeviceModelDefinitionLibrary;
class XGenericProtocolDefinitionLibrary;

/**
    The one holder of the definition libraries: 17 libraries, one per kind,
    loaded once at start-up from 18 library documents and the user's custom
    protocol file, asked for definitions by identifier and by name for the rest
    of the run, and emptied at shutdown.

    Kinds: 0 IO, 1 links, 2 device models, 3 processors, 4 IO boards,
    5 controls, 6 containers, 7 editors, 8 wall panels, 9 DSP modules,
    10 control-logic modules, 11 system components, 12 compact devices, 13 rack
    and 3rd party devices, 14 3rd party controls, 15 generic controls,
    16 generic protocols.

    Lookups ask the libraries in a fixed order (DSP modules first), so a name
    that two libraries hold resolves to the earlier one. A miss logs a warning
    and gives null.

    Ownership: the manager owns its libraries, the libraries their definitions.
    Pointers handed out stay valid until XreleaseDefinitionLibraries, also after
    a definition was removed or replaced. No locks: loaded, changed and released
    on the message thread; read by model, GUI and compile code.
*/
class XDefinitionLibraryManager
{
public:
    static constexpr int XnumLibraryKinds = 17;

    static constexpr int XkindIO = 0;
    static constexpr int XkindLink = 1;
    static constexpr int XkindDeviceModel = 2;
    static constexpr int XkindProcessor = 3;
    static constexpr int XkindIOBoard = 4;
    static constexpr int XkindControl = 5;
    static constexpr int XkindContainer = 6;
    static constexpr int XkindEditor = 7;
    static constexpr int XkindMiniPanel = 8;
    static constexpr int XkindDSP = 9;
    static constexpr int XkindCTL = 10;
    static constexpr int XkindSystemComponent = 11;
    static constexpr int XkindHalvoranDevice = 12;
    static constexpr int XkindDravikDevice = 13;
    static constexpr int XkindThirdPartyControl = 14;
    static constexpr int XkindGenericControl = 15;
    static constexpr int XkindGenericProtocol = 16;

    /** The user's custom protocol file, in the folder "ConfigXML" of the
        application data folder. */
    static constexpr const char* XcustomProtocolFileName = "CustomGenericProtocolConf.xml";

    /** One library document: its resource name and the kind it loads into. */
    struct XLibraryDocument
    {
        const char* resourceName;
        int kind;
    };

    /** The 18 library documents in loading order. */
    static const std::array<XLibraryDocument, 18>& XgetLibraryDocuments() noexcept;

    /** The kinds in the order lookups ask them. */
    static const std::array<int, XnumLibraryKinds>& XgetSearchOrder() noexcept;

    //==============================================================================
    /** Seventeen empty libraries that will load their documents from the source
        (which must outlive the manager's loads). */
    explicit XDefinitionLibraryManager (const XDefinitionDocumentSource& source = XDefinitionDocumentSource::XgetEmbeddedDocuments());
    ~XDefinitionLibraryManager();

    /** The process's manager, created on first use with the embedded documents. */
    static XDefinitionLibraryManager& XgetInstance();

    /** Where later loads take their documents from (the source must outlive them). */
    void XsetDocumentSource (const XDefinitionDocumentSource& newSource) noexcept   { source = &newSource; }

    //==============================================================================
    /** Loads the 18 documents in order, then the user file into kind 16. The
        first document that fails ends the loading with false; otherwise the
        result is that of the user file (false, silently, when it is missing or
        its header is not of XML type 4). */
    bool XloadDefinitionLibraries();

    /** Empties the 17 libraries in kind order; every definition is deleted. */
    void XreleaseDefinitionLibraries();

    /** The definition under the identifier in the first library (search order)
        that holds it; null with the level-2 warning
        "XDefinitionLibraryManager->XgetDefinition: Definition ID not found: "
        and the identifier when none does. */
    XObjectDefinition* XgetDefinition (int identifier) const;

    /** The definition with this NAME in the first library (search order) that
        holds it; null with the level-2 warning
        "XDefinitionLibraryManager->XgetDefinition: Definition Name not found: "
        and the name when none does. */
    XObjectDefinition* XgetDefinition (const juce::String& name) const;

    /** As XgetDefinition by name, without a warning when no library holds it. */
    XObjectDefinition* findDefinition (const juce::String& name) const;

    /** The identifiers of every definition of a kind, in no meaningful order;
        empty for a kind outside 0 to 16. */
    juce::Array<int> XgetLibraryDefinitionList (int kind) const;

    /** The DESC texts of every generic protocol definition. */
    juce::StringArray XgetGenericProtocolDescriptionList() const;

    /** Whether a generic protocol definition has this NAME. */
    bool XisGenericProtocolNameUsed (const juce::String& name) const;

    /** Removes (retires) the definition under the identifier from the library of
        the kind; false when there is none or the kind is outside 0 to 16. */
    bool XremoveDefinition (int identifier, int kind);

    /** XObjectDefinitionLibrary::XreplaceDefinition on the library of the kind;
        false for a kind outside 0 to 16. On true the library owns the new
        definition (newDefinition is left empty); on false the caller keeps it. */
    bool XreplaceDefinition (int identifier, std::unique_ptr<XObjectDefinition>& newDefinition, int kind);

    /** The device model registered under the boot identifier, or null. */
    XDeviceModelDefinition* XgetDeviceModelByBootID (juce::uint16 bootID) const;

    //==============================================================================
    // The generic-protocol library's writers and name registry
    // (XGenericProtocolDefinitionLibrary); a null stream gives false.

    bool XexportGenericProtocolXMLHeader (juce::OutputStream* stream) const;
    bool XexportGenericProtocolXML (juce::OutputStream* stream, int identifier) const;
    bool XexportGenericProtocolXMLFooter (juce::OutputStream* stream) const;
    bool XupdateCustomGenericProtocolXML() const;

    /** A protocol name that the name registry does not hold yet (the name
        itself when it is free); registers nothing. */
    juce::String XgetUniqueGenericProtocolName (const juce::String& name) const;

    /** Whether the protocol name registry holds the name, letter case ignored
        (unlike XisGenericProtocolNameUsed, which compares exactly). */
    bool XisGenericProtocolNameRegistered (const juce::String& name) const;

private:
    XObjectDefinitionLibrary* xgetLibrary (int kind) const noexcept;

    const XDefinitionDocumentSource* source;
    std::array<std::unique_ptr<XObjectDefinitionLibrary>, XnumLibraryKinds> libraries;
    XDeviceModelDefinitionLibrary* deviceModels = nullptr;
    XGenericProtocolDefinitionLibrary* genericProtocols = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XDefinitionLibraryManager)
};
