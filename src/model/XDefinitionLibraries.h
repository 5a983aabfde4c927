#pragma once

#include "model/XConnectivityObjectDefinition.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XGenericProtocolDefinitionLibrary.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectDefinitionLibrary.h"

#include <unordered_map>

class XDefinitionLibraryManager;

/**
    The library classes: each creates the definitions of one class from its
    documents and names itself in its log lines. Beyond that they are the
    common library (XObjectDefinitionLibrary), except the device-model library,
    which also indexes its definitions by boot identifier, and the
    generic-protocol library (XGenericProtocolDefinitionLibrary.h), which keeps
    a name registry and writes protocol files.

    Same ownership and threading as XObjectDefinitionLibrary.
*/
template <typename DefinitionClass>
class XDefinitionLibraryOf : public XObjectDefinitionLibrary
{
protected:
    std::unique_ptr<XObjectDefinition> xcreateDefinition() const override
    {
        return std::make_unique<DefinitionClass>();
    }
};

class XIODefinitionLibrary final : public XDefinitionLibraryOf<XIODefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XIODefinitionLibrary"; }
};

class XLinkDefinitionLibrary final : public XDefinitionLibraryOf<XLinkDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XLinkDefinitionLibrary"; }
};

class XDeviceProcessorDefinitionLibrary final : public XDefinitionLibraryOf<XDeviceProcessorDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XDeviceProcessorDefinitionLibrary"; }
};

class XIOBoardDefinitionLibrary final : public XDefinitionLibraryOf<XIOBoardDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XIOBoardDefinitionLibrary"; }
};

/** Own panel controls, 3rd party controls and generic controls: three instances. */
class XControlDefinitionLibrary final : public XDefinitionLibraryOf<XControlDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XControlDefinitionLibrary"; }
};

class XContainerDefinitionLibrary final : public XDefinitionLibraryOf<XContainerDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XContainerDefinitionLibrary"; }
};

class XEditorDefinitionLibrary final : public XDefinitionLibraryOf<XEditorDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XEditorDefinitionLibrary"; }
};

class XMiniPanelDefinitionLibrary final : public XDefinitionLibraryOf<XMiniPanelDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XMiniPanelDefinitionLibrary"; }
};

class XDSPDefinitionLibrary final : public XDefinitionLibraryOf<XDSPModuleDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XDSPDefinitionLibrary"; }
};

/** Control-logic modules share the DSP module definition class. */
class XCTLDefinitionLibrary final : public XDefinitionLibraryOf<XDSPModuleDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XCTLDefinitionLibrary"; }
};

class XSystemComponentDefinitionLibrary final : public XDefinitionLibraryOf<XSystemComponentDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XSystemComponentDefinitionLibrary"; }
};

//==============================================================================
/**
    The device libraries: their definitions look up device models (and, for
    the rack family, processors and IO boards) while they load, through the
    manager given here, which must outlive the library; without one, through
    the process's manager.
*/
template <typename DefinitionClass>
class XDeviceDefinitionLibraryOf : public XObjectDefinitionLibrary
{
public:
    explicit XDeviceDefinitionLibraryOf (const XDefinitionLibraryManager* definitionLibraries = nullptr) noexcept
        : libraries (definitionLibraries) {}

protected:
    std::unique_ptr<XObjectDefinition> xcreateDefinition() const override
    {
        return libraries != nullptr ? std::make_unique<DefinitionClass> (*libraries)
                                    : std::make_unique<DefinitionClass>();
    }

private:
    const XDefinitionLibraryManager* libraries;
};

class XHalvoranDeviceDefinitionLibrary final : public XDeviceDefinitionLibraryOf<XHalvoranDeviceDefinition>
{
public:
    using XDeviceDefinitionLibraryOf::XDeviceDefinitionLibraryOf;

    const char* XgetLibraryClassName() const override   { return "XHalvoranDeviceDefinitionLibrary"; }
};

/** Rack-family devices and 3rd party devices, from two documents. */
class XDravikDeviceDefinitionLibrary final : public XDeviceDefinitionLibraryOf<XDravikDeviceDefinition>
{
public:
    using XDeviceDefinitionLibraryOf::XDeviceDefinitionLibraryOf;

    const char* XgetLibraryClassName() const override   { return "XDravikDeviceDefinitionLibrary"; }
};

//==============================================================================
/**
    The device-model library: also indexes its definitions by 16-bit boot
    identifier. The first definition entered with a boot identifier keeps it; a
    later one logs "XDeviceModelDefinitionLibrary::xloadComponentDefinition: try
    to add in duplicate boot ID=" with the boot identifier in decimal at level 1
    and stays reachable by identifier and name only.
*/
class XDeviceModelDefinitionLibrary final : public XDefinitionLibraryOf<XDeviceModelDefinition>
{
public:
    const char* XgetLibraryClassName() const override   { return "XDeviceModelDefinitionLibrary"; }

    void XreleaseLibrary() override;

    /** The device model registered under the boot identifier, or null. */
    XDeviceModelDefinition* XgetDefinitionByBootID (juce::uint16 bootID) const;

protected:
    /** The common load, then the boot index for a definition that was entered. */
    bool xloadComponentDefinition (const DefinitionElement& element) override;

    /** The common removal; the boot index forgets the definition too. */
    void xremoveDefinition (XObjectDefinition* definition) override;

private:
    std::unordered_map<juce::uint16, XDeviceModelDefinition*> definitionsByBootID;
};
