#pragma once

#include "containers/XDravikControlPanelContainer.h"
#include "containers/XNamedContainer.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "devices/X3rdPartyDevice.h"
#include "devices/XGenericDevice.h"
#include "devices/XHalvoranBaseDevice.h"
#include "foundation/XSystemSettings.h"
#include "model/XObjectXMLNames.h"

#include "XComponentTestObjects.h"
#include "XFakeDiscoveredDevice.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

/**
    Definitions, a project stand-in and a fixture for the tests of the
    device classes: rack device definitions under the generic and
    third-party device identifiers, a compact definition under a console
    device identifier, the IO boards they use, and a test class of the
    compact device base registered as the console device.
*/
namespace DeviceTestDefinitions
{
    constexpr int dantePanelBox = 701004;   ///< generic: CONF_MAP, Dante master (3 in, 3 out), panel file "panels.xml"
    constexpr int slotBox = 701006;         ///< generic: maker "Unknown", CTL_MAP, 8 slots of A or B, Dante card D
    constexpr int undefinedBox = 701007;    ///< generic without a definition
    constexpr int thirdPartyBox = 701005;   ///< third-party without a definition
    constexpr int console = 200000;         ///< compact: 4 in, 2 out, 6 and 5 network, 3 and 1 logic

    constexpr int cardA = 600110;
    constexpr int cardB = 600111;
    constexpr int danteD = 601010;

    inline const char* const boards =
        "<DEFINITION ID=\"600000\" NAME=\"CUSTOM_MASTER\" DESC=\"Custom Master Board\" MASTER=\"TRUE\"/>"
        "<DEFINITION ID=\"600010\" NAME=\"MASTER_D\" DESC=\"Dante Master\" MASTER=\"TRUE\" IOFIX=\"TRUE\">"
        "<IO G_3_T_2_IN=\"3\" G_3_T_2_OUT=\"3\" G_3_T_3_IN=\"1\" G_3_T_3_OUT=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"600110\" NAME=\"CARD_A\" DESC=\"Card A long\" IOFIX=\"TRUE\" SKU=\"A\">"
        "<IO G_3_T_4_IN=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"600111\" NAME=\"CARD_B\" DESC=\"B\" IOFIX=\"TRUE\">"
        "<IO G_3_T_4_OUT=\"1\"/></DEFINITION>"
        "<DEFINITION ID=\"601010\" NAME=\"DANTE_D\" DESC=\"Dante D long\" IOFIX=\"TRUE\" SKU=\"D\">"
        "<IO G_3_T_2_IN=\"2\" G_3_T_2_OUT=\"2\"/></DEFINITION>";

    inline const char* const rackDevices =
        "<DEFINITION ID=\"701004\" NAME=\"Dante Panel Box\" DESC=\"Acme Box\" MANUFACTURER=\"Acme\" IMAGE=\"Dante_Symbol_png\""
        " MASTER_IO_CARD=\"MASTER_D\" CONF_MAP=\"TRUE\" CHILD=\"panels.xml\"/>"
        "<DEFINITION ID=\"701006\" NAME=\"Slot Box\" DESC=\"Some Box\" MANUFACTURER=\"Unknown\" CTL_MAP=\"TRUE\""
        " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" SLOT_TYPE=\"CARD_A CARD_B\""
        " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_D\"/>"
        "<DEFINITION ID=\"700700\" NAME=\"Compact\" DESC=\"Compact\" MANUFACTURER=\"Compact Maker\"/>";

    inline const char* const compactDevices =
        "<DEFINITION ID=\"200000\" NAME=\"Console 4\" DESC=\"Console Four\" MANUFACTURER=\"Tavrin\" NUM_IN=\"4\""
        " NUM_OUT=\"2\" NUM_NET_IN=\"6\" NUM_NET_OUT=\"5\" NUM_LOG_IN=\"3\" NUM_LOG_OUT=\"1\" MAX_IO=\"64\""
        " CONF_MAP=\"TRUE\"/>";
}

/** The compact device base as the console device will be, writing "COMPONENT". */
class XTestConsole final : public XHalvoranBaseDevice
{
public:
    using XHalvoranBaseDevice::XHalvoranBaseDevice;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
    {
        using namespace XObjectXMLNames;

        return XUtility::XwriteStringToStream (juce::String (Framing::elementStart) + Elements::component, stream)
            && XHalvoranBaseDevice::XsaveXML (stream, flag1, flag2, flag3)
            && XUtility::XwriteStringToStream (juce::String (Framing::endTagStart) + Elements::component
                                                   + Framing::endTagEnd, stream);
    }
};

/** A project stand-in: devices as children, written as their own elements. */
class XDeviceHolder final : public XNamedContainer
{
public:
    XDeviceHolder()
    {
        setAllowedChildElements ({ XObjectXMLNames::Elements::genericDevice, XObjectXMLNames::Elements::thirdPartyDevice,
                                   XObjectXMLNames::Elements::component, XObjectXMLNames::Elements::danteDevice });
        setAllowedChildFamilies ({ XObjectFamily::projectDevice });
    }
};

/** The definitions above, the discovered-device registry, the console test
    class, and a project stand-in to put devices in. */
struct DeviceFixture
{
    /** With the rack device definitions above, or others, and the generic
        protocol definitions given (none by default). */
    explicit DeviceFixture (const juce::String& rackDocument = DeviceTestDefinitions::rackDevices,
                            const juce::String& protocolDocument = {})
        : libraries (std::map<juce::String, juce::String> {
              { "TavrinIOBoardConf_xml", DeviceTestDefinitions::boards },
              { "TavrinDravikDeviceComponentConf_xml", rackDocument },
              { "TavrinHalvoranDeviceComponentConf_xml", DeviceTestDefinitions::compactDevices },
              { "TavrinGenericProtocolConf_xml", protocolDocument } })
    {
    }

    /** A device of the type made through the factory in the project, with
        its points built from its cards. */
    template <typename DeviceType>
    DeviceType* add (int typeID, DiscoveredDevice* physicalDevice = nullptr)
    {
        auto created = XBaseObject::XcreateObject (typeID, &project, physicalDevice);
        auto* device = dynamic_cast<DeviceType*> (created.get());

        if (device == nullptr)
            return nullptr;

        device->XreConstructIOPointsFromDefinition();
        device->XsetModifiedState (false);
        project.XaddChild (std::move (created));
        return device;
    }

    /** A cable from output `out` of one device to input `in` of another. */
    static XSystemLink* connect (XConnectivityComponent& from, int out, XConnectivityComponent& to, int in)
    {
        auto* point = from.XgetOutputPoint (out);
        auto* link = point != nullptr ? point->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in)
                                      : nullptr;
        return dynamic_cast<XSystemLink*> (link);
    }

    XScopedDefinitionLibraries libraries;
    XFakeDiscoveredDeviceRegistry registry;
    XScopedClassRegistration consoles { "XPlexconDevice", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XTestConsole> (static_cast<DiscoveredDevice*> (context));
    } };
    XDeviceHolder project;
};

/** The panel folder below the sandboxed application data folder, and a
    panel file in it: the common frame of the XML type around the content. */
inline juce::File panelFile (const juce::String& name)
{
    return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder)
               .getChildFile (XGenericDevice::panelFolderName).getChildFile (name);
}

inline void writePanelFile (const juce::String& name, const juce::String& content, int xmlType = 4)
{
    auto file = panelFile (name);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<TAVRIN_HEADER XML_TYPE=\""
                                       + juce::String (xmlType) + "\"></TAVRIN_HEADER>\n" + content + "\n</TAVRIN>\n"));
}

/** The names of the device's rack control panels, in child order. */
inline juce::String panelNames (const XBaseContainer& device)
{
    juce::StringArray names;
    int index = 0;

    while (auto* child = device.XgetNextChild (index))
        if (auto* panel = dynamic_cast<XDravikControlPanelContainer*> (child))
            names.add (panel->XgetName());

    return names.joinIntoString (",");
}

/** What an object writes as its element. */
inline juce::String savedDevice (const XBaseObject& object)
{
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (object.XsaveXML (stream, false, false, false));
    return stream.toString();
}
