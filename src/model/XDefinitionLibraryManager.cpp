/*
 * Owns one definition library per kind and is the single entry point for loading, searching,
 * changing and releasing them. Loading walks a fixed table of documents, in which order matters
 * because device definitions look up other definitions while they load, and then reads the custom
 * protocol file. Lookups by identifier or name ask the libraries in a separate fixed order and
 * take the first match. Calls that name a kind go to that one library, and the boot-identifier and
 * protocol calls go through two typed pointers into the same set.
 */
#include "model/XDefinitionLibraryManager.h"

#include "model/XDefinitionLibraries.h"
#include "foundation/XLog.h"

// The row order is the load order. There is one row more than there are kinds because
// XkindDravikDevice has two documents, which both load into the same library.
const std::array<XDefinitionLibraryManager::XLibraryDocument, 18>& XDefinitionLibraryManager::XgetLibraryDocuments() noexcept
{
    static const std::array<XLibraryDocument, 18> documents
    {{
        { "TavrinIOConf_xml",                       XkindIO },
        { "TavrinLinkConf_xml",                     XkindLink },
        { "TavrinDeviceModelComponentConf_xml",     XkindDeviceModel },
        { "TavrinDeviceProcessorConf_xml",          XkindProcessor },
        { "TavrinIOBoardConf_xml",                  XkindIOBoard },
        { "TavrinControlComponentConf_xml",         XkindControl },
        { "TavrinContainerConf_xml",                XkindContainer },
        { "TavrinEditorConf_xml",                   XkindEditor },
        { "TavrinMiniPanelConf_xml",                XkindMiniPanel },
        { "TavrinDSPComponentConf_xml",             XkindDSP },
        { "TavrinCTLComponentConf_xml",             XkindCTL },
        { "TavrinSystemComponentConf_xml",          XkindSystemComponent },
        { "TavrinHalvoranDeviceComponentConf_xml",  XkindHalvoranDevice },
        // Device models, processors and IO boards are loaded before the rack
        // devices, which look them up while they load.
        { "TavrinDravikDeviceComponentConf_xml",    XkindDravikDevice },
        { "Tavrin3rdPartyDeviceConf_xml",           XkindDravikDevice },
        { "Tavrin3rdPartyControlComponentConf_xml", XkindThirdPartyControl },
        { "TavrinGenericControlComponentConf_xml",  XkindGenericControl },
        { "TavrinGenericProtocolConf_xml",          XkindGenericProtocol },
    }};

    return documents;
}

// Order decides which definition wins when two libraries hold the same identifier or name: a DSP
// module, for example, hides a control-logic module, since XkindDSP comes first and XkindCTL near
// the end. A kind left out of this list would never be found by the searches across libraries.
const std::array<int, XDefinitionLibraryManager::XnumLibraryKinds>& XDefinitionLibraryManager::XgetSearchOrder() noexcept
{
    static const std::array<int, XnumLibraryKinds> order
    {{
        XkindDSP, XkindDravikDevice, XkindHalvoranDevice, XkindSystemComponent, XkindControl,
        XkindThirdPartyControl, XkindGenericControl, XkindContainer, XkindIO, XkindLink, XkindEditor,
        XkindMiniPanel, XkindDeviceModel, XkindProcessor, XkindCTL, XkindIOBoard, XkindGenericProtocol
    }};

    return order;
}

//==============================================================================
XDefinitionLibraryManager::XDefinitionLibraryManager (const XDefinitionDocumentSource& documentSource)
    : source (&documentSource)
{
    // These two libraries have methods the common base does not offer, so typed pointers are taken
    // before ownership moves into the array. They stay valid as long as the array slots are not
    // replaced.
    auto deviceModelLibrary = std::make_unique<XDeviceModelDefinitionLibrary>();
    deviceModels = deviceModelLibrary.get();
    auto genericProtocolLibrary = std::make_unique<XGenericProtocolDefinitionLibrary>();
    genericProtocols = genericProtocolLibrary.get();

    // Every slot must be filled here: loading, releasing and searching dereference the slots
    // without a null check, so a new kind needs its library in this list as well.
    libraries[XkindIO] = std::make_unique<XIODefinitionLibrary>();
    libraries[XkindLink] = std::make_unique<XLinkDefinitionLibrary>();
    libraries[XkindDeviceModel] = std::move (deviceModelLibrary);
    libraries[XkindProcessor] = std::make_unique<XDeviceProcessorDefinitionLibrary>();
    libraries[XkindIOBoard] = std::make_unique<XIOBoardDefinitionLibrary>();
    libraries[XkindControl] = std::make_unique<XControlDefinitionLibrary>();
    libraries[XkindContainer] = std::make_unique<XContainerDefinitionLibrary>();
    libraries[XkindEditor] = std::make_unique<XEditorDefinitionLibrary>();
    libraries[XkindMiniPanel] = std::make_unique<XMiniPanelDefinitionLibrary>();
    libraries[XkindDSP] = std::make_unique<XDSPDefinitionLibrary>();
    libraries[XkindCTL] = std::make_unique<XCTLDefinitionLibrary>();
    libraries[XkindSystemComponent] = std::make_unique<XSystemComponentDefinitionLibrary>();
    // Device definitions look up device models, processors and IO boards in this manager.
    libraries[XkindHalvoranDevice] = std::make_unique<XHalvoranDeviceDefinitionLibrary> (this);
    // Handing out this during construction works because the library's constructor only stores the
    // pointer; it is first used when a definition is created. It also makes the devices of a
    // separately built manager search that manager and not the process-wide one.
    libraries[XkindDravikDevice] = std::make_unique<XDravikDeviceDefinitionLibrary> (this);
    // The same class as XkindControl but separate instances, so each control family keeps its own
    // set of definitions and its own place in the search order.
    libraries[XkindThirdPartyControl] = std::make_unique<XControlDefinitionLibrary>();
    libraries[XkindGenericControl] = std::make_unique<XControlDefinitionLibrary>();
    libraries[XkindGenericProtocol] = std::move (genericProtocolLibrary);
}

XDefinitionLibraryManager::~XDefinitionLibraryManager() = default;

XDefinitionLibraryManager& XDefinitionLibraryManager::XgetInstance()
{
    static XDefinitionLibraryManager instance;
    return instance;
}

XObjectDefinitionLibrary* XDefinitionLibraryManager::xgetLibrary (int kind) const noexcept
{
    // A kind outside the range gives null instead of an out-of-bounds read. The public methods
    // that take a kind from their caller go through here and test the result, while those with
    // fixed kinds index the array directly.
    return juce::isPositiveAndBelow (kind, XnumLibraryKinds) ? libraries[(size_t) kind].get() : nullptr;
}

//==============================================================================
bool XDefinitionLibraryManager::XloadDefinitionLibraries()
{
    // The first document that fails ends the load: later documents and the custom protocol file
    // are not read, and the libraries loaded so far are not emptied here.
    for (const auto& document : XgetLibraryDocuments())
        if (! libraries[(size_t) document.kind]->XloadLibraryXML (document.resourceName, *source))
            return false;

    // Read last, after the built-in protocol document has gone into the same library. Its result
    // is the result of the whole load, so a failure here reports false even though every document
    // was loaded.
    return libraries[XkindGenericProtocol]->XloadLibraryConfigFile (XcustomProtocolFileName);
}

void XDefinitionLibraryManager::XreleaseDefinitionLibraries()
{
    // Only the contents are released. The library objects stay in their slots, so deviceModels and
    // genericProtocols remain usable.
    for (auto& library : libraries)
        library->XreleaseLibrary();
}

XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (int identifier) const
{
    for (auto kind : XgetSearchOrder())
        if (auto* definition = libraries[(size_t) kind]->XfindDefinitionByID (identifier))
            return definition;

    // Reached only after every library in the search order has missed, so one failed lookup adds a
    // single warning here, however many libraries were asked.
    XUtility::XlogMessageString (XUtility::XlogWarning,
                                 "XDefinitionLibraryManager->XgetDefinition: Definition ID not found: " + juce::String (identifier));
    return nullptr;
}

XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (const juce::String& name) const
{
    // The search itself is in findDefinition, which adds no warning of its own; use that one where
    // a missing name is an expected answer.
    if (auto* definition = findDefinition (name))
        return definition;

    XUtility::XlogMessageString (XUtility::XlogWarning,
                                 "XDefinitionLibraryManager->XgetDefinition: Definition Name not found: " + name);
    return nullptr;
}

XObjectDefinition* XDefinitionLibraryManager::findDefinition (const juce::String& name) const
{
    for (auto kind : XgetSearchOrder())
        if (auto* definition = libraries[(size_t) kind]->XfindDefinitionByName (name))
            return definition;

    return nullptr;
}

juce::Array<int> XDefinitionLibraryManager::XgetLibraryDefinitionList (int kind) const
{
    if (auto* library = xgetLibrary (kind))
        return library->XgetDefinitionIDList();

    return {};
}

juce::StringArray XDefinitionLibraryManager::XgetGenericProtocolDescriptionList() const
{
    return libraries[XkindGenericProtocol]->XgetDefinitionDescriptionList();
}

bool XDefinitionLibraryManager::XisGenericProtocolNameUsed (const juce::String& name) const
{
    // Asks the common library about the names of its definitions. XisGenericProtocolNameRegistered
    // asks the protocol library's own name check instead, so the two are separate questions.
    return libraries[XkindGenericProtocol]->XisDefinitionNameUsed (name);
}

bool XDefinitionLibraryManager::XremoveDefinition (int identifier, int kind)
{
    auto* library = xgetLibrary (kind);
    return library != nullptr && library->XremoveDefinitionByID (identifier);
}

bool XDefinitionLibraryManager::XreplaceDefinition (int identifier, std::unique_ptr<XObjectDefinition>& newDefinition, int kind)
{
    auto* library = xgetLibrary (kind);
    // The unique_ptr is passed on by reference. With an invalid kind the library is never called,
    // so newDefinition is untouched and the caller still owns it.
    return library != nullptr && library->XreplaceDefinition (identifier, newDefinition);
}

XDeviceModelDefinition* XDefinitionLibraryManager::XgetDeviceModelByBootID (juce::uint16 bootID) const
{
    return deviceModels->XgetDefinitionByBootID (bootID);
}

//==============================================================================
bool XDefinitionLibraryManager::XexportGenericProtocolXMLHeader (juce::OutputStream* stream) const
{
    // The header, protocol and footer exports are separate calls and nothing here enforces their
    // order, so the caller must make them in sequence on one stream.
    return genericProtocols->XexportGenericProtocolXMLHeader (stream);
}

bool XDefinitionLibraryManager::XexportGenericProtocolXML (juce::OutputStream* stream, int identifier) const
{
    return genericProtocols->XexportGenericProtocolXML (stream, identifier);
}

bool XDefinitionLibraryManager::XexportGenericProtocolXMLFooter (juce::OutputStream* stream) const
{
    return genericProtocols->XexportGenericProtocolXMLFooter (stream);
}

bool XDefinitionLibraryManager::XupdateCustomGenericProtocolXML() const
{
    return genericProtocols->XupdateCustomGenericProtocolXML();
}

juce::String XDefinitionLibraryManager::XgetUniqueGenericProtocolName (const juce::String& name) const
{
    return genericProtocols->XgenerateUniqueName (name);
}

bool XDefinitionLibraryManager::XisGenericProtocolNameRegistered (const juce::String& name) const
{
    return genericProtocols->XisNameUsed (name);
}
