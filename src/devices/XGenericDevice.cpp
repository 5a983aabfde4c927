/*
 * Writes the rack device base's XML body inside the generic device element and builds control
 * panels from a file. The path runs from the definition's child name through a file name check,
 * the configured data folder and a header check to the parsed document, whose panel elements
 * become children one by one. A step that fails ends the loading with null.
 */
#include "devices/XGenericDevice.h"

#include "devices/DeviceElementWriting.h"
#include "devices/DeviceSharedRules.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XObjectXMLNames.h"

namespace
{
    constexpr int rackControlPanelTypeID = 130020;
}

XGenericDevice::XGenericDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    setInitialSize (250, 120);
}

bool XGenericDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::genericDevice, [&]
    {
        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

bool XGenericDevice::XcreateObjectControlPanel (juce::Component*, int&, juce::OwnedArray<XBaseObject>&,
                                                juce::StringArray&)
{
    return true;
}

XBaseObject* XGenericDevice::XcreateDefaultChild()
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr || rackDefinition->XgetChild().isEmpty())
        return nullptr;

    const auto& fileName = rackDefinition->XgetChild();

    // getChildFile follows parent steps and absolute paths, so a name such as ../x.xml would leave
    // the panel folder. The check has to come before the path is built.
    if (! DeviceSharedRules::isPlainFileName (fileName))
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XGenericDevice::XcreateDefaultChild: Invalid panel file "
                                                          "name: " + fileName);
        return nullptr;
    }

    const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

    // juce::File expects an absolute path; an empty or relative folder setting ends here without a
    // log entry.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return nullptr;

    const auto file = juce::File (folder).getChildFile (panelFolderName).getChildFile (fileName);
    juce::String application, version;
    int edition = 0;

    // The header is checked before the whole document is parsed, so a missing file or another XML
    // type stops here.
    if (! file.existsAsFile() || XUtility::XreadXMLFileHeader (file, application, version, edition) != XUtility::XXmlType::general)
        return nullptr;

    const auto document = XUtility::XparseXMLFile (file);

    if (document == nullptr)
        return nullptr;

    XBaseObject* lastPanel = nullptr;

    // Without a matching element the loop body does not run and the result is null, with no
    // message.
    for (auto* element : document->getChildWithTagNameIterator (XObjectXMLNames::Elements::dravikPanel))
    {
        auto panel = XBaseObject::XcreateObject (rackControlPanelTypeID, this);

        if (panel == nullptr || ! panel->XloadXML (*element))
        {
            XUtility::XlogMessage (XUtility::XlogError, "XGenericDevice::XcreateDefaultChild: Error loading panel. "
                                                        "Aborted!");
            return nullptr;
        }

        // Taken before the move, which leaves panel empty.
        lastPanel = panel.get();
        XaddChild (std::move (panel));
    }

    return lastPanel;
}

int XGenericDevice::XgetNetworkViewGUIObjectID() const
{
    return genericNetworkViewGUIObjectID;
}
