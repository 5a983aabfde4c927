/*
 * Adapts the common control panel to mini panel devices and turns its children into the device's
 * panel image. Saving, property rows and loading go through the base class, with the mini panel's
 * own element name and log texts. Compiling walks the children once, remaps each mini control and
 * lets it write its records into the caller's image, while the level and the message text gather
 * what went wrong.
 */
#include "containers/XControlPanelMiniContainer.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDragableComponent.h"
#include "model/XHalvoranMiniPanelConfig.h"

namespace
{
    enum MessageRow
    {
        internalErrorRow = 71,
        controlNotLoadedRow = 76
    };

    constexpr int warningLevel = 1;
    constexpr int errorLevel = 2;

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // The keys of the devices a control bound to all devices writes records for, each once.
    juce::Array<juce::uint64> distinctDeviceKeys (const std::map<juce::uint16, juce::uint64>& keys)
    {
        juce::Array<juce::uint64> distinct;

        // Several map entries can share one device key: 1:A, 2:B, 3:A gives A, B, in the map's
        // order.
        for (const auto& entry : keys)
            distinct.addIfNotAlreadyThere (entry.second);

        return distinct;
    }
}

XControlPanelMiniContainer::XControlPanelMiniContainer()
    : XControlPanelContainer (kindBit, getDefaultSizeChoices(), defaultCanvasWidth, defaultCanvasHeight)
{
}

bool XControlPanelMiniContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return saveElement (stream, XObjectXMLNames::Elements::miniPanel, flag1, flag2, flag3);
}

bool XControlPanelMiniContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XControlPanelContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    // Mini panels offer no password.
    removePropertyRows (table, { 70 });
    return true;
}

bool XControlPanelMiniContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    return loadLayoutFromResource (resourceName,
        { XObjectXMLNames::Elements::miniPanel,
          "XControlPanelMiniContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:",
          "XControlPanelMiniContainer->XloadContainerXMLFromResource: Node NOT found:" });
}

bool XControlPanelMiniContainer::XcompileMiniPanelData (const DeviceRemapTables& tables, XHalvoranMiniPanelConfig* image,
                                                        int& level, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (image == nullptr)
    {
        level = juce::jmax (level, errorLevel);
        errorText << message (internalErrorRow) << "MINI0001\n";
        return false;
    }

    // Cleared before the walk, so that the image holds nothing but the records of this run.
    image->XclearImage();
    const auto deviceKeys = distinctDeviceKeys (tables.dspDeviceKeys);

    for (auto* child : getChildren())
    {
        auto* control = dynamic_cast<XDragableComponent*> (child);

        if (control == nullptr || ! control->isMiniPanelControl())
            continue;

        // The device would lose this control without a word: say so.
        if (image->getUsedSize() >= XHalvoranMiniPanelConfig::imageSize)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                "XControlPanelMiniContainer::XcompileMiniPanelData: Mini panel image full, control left out ID:"
                    + juce::String (control->XgetComponentID()));
            // Goes on instead of stopping, so each further mini control is logged too. A level
            // already at 2 stays 2, and the result can still be true.
            level = juce::jmax (level, warningLevel);
            continue;
        }

        // Changes the control itself. It must precede the write, which gets no tables and so
        // depends on the control's parameter IDs being remapped already.
        control->XremapDSPParameterIDs (tables);

        if (! control->XwriteMiniPanelRecords (deviceKeys, *image))
        {
            // The first failing control ends the walk; records written by the controls before it
            // stay in the image.
            level = juce::jmax (level, errorLevel);
            errorText << message (controlNotLoadedRow) << "\n";
            return false;
        }
    }

    return true;
}
