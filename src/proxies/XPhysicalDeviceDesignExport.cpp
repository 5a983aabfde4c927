#include "proxies/XPhysicalDevice.h"

#include "compile/XSchematicContainer.h"
#include "foundation/XLog.h"
#include "model/XDSPTavrinParameterID.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"

#include <functional>

namespace
{
    /** Why an export stopped; each reason has its own line. */
    enum class ExportFailure
    {
        none,
        creatingSchematic,
        noDeviceData,
        updatingValues,
        saving
    };

    /** The load state of a proxy whose load is pending. */
    constexpr int loadPendingState = 3;

    /** Parameter indexes a compact netlist can describe. */
    constexpr int compactParameterLimit = XDSPHalvoranNetlist::maxParameters;

    /** Preset numbers each family exports: 0 to count - 1. */
    constexpr int compactPresetCount = XDSPHalvoranPreset::compactPresetCount;
    constexpr int rackPresetCount = XDSPTavrinPreset::maxPresetCount;

    /** The DSP type of a rack parameter identifier. */
    constexpr int rackDSPType = 1;

    /** Maps the reason to the operation's result and line. */
    bool reportExport (const char* className, ExportFailure failure)
    {
        const char* text = nullptr;

        switch (failure)
        {
            case ExportFailure::none:                return true;
            case ExportFailure::creatingSchematic:   text = "error creating schematic. Operation aborted!"; break;
            case ExportFailure::noDeviceData:        text = "cannot obtain device schematic or preset data. operation aborted!"; break;
            case ExportFailure::updatingValues:      text = "Error updating schamatic with current value. operation aborted!"; break;
            case ExportFailure::saving:              text = "Error saving schematic to file. operation aborted!"; break;
        }

        XUtility::XlogMessageString (XUtility::XlogError, juce::String (className)
                                                              + "::XexportDeviceSchamaticAndPresetToFile: " + text);
        return false;
    }

    /** A push or an online read replaces the cached design while it runs, and
        load state 3 means a push is queued or the device holds no design. */
    bool mayBeRewritingCaches (const XDeviceProxy& proxy)
    {
        return proxy.getLoadState() == loadPendingState || proxy.isLoading() || proxy.isOnlineCheckInProgress();
    }

    std::unique_ptr<XSchematicContainer> createSchematic()
    {
        auto created = XBaseObject::XcreateObject (XSchematicContainer::typeID);

        if (dynamic_cast<XSchematicContainer*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<XSchematicContainer> (static_cast<XSchematicContainer*> (created.release()));
    }

    /** What both families do around their presets: a schematic made from the
        cached text (read with the bounded XML text parse, as it is bytes the
        device sent), the device's current values, the family's preset values,
        then the file. The schematic is dropped on every path; before the save
        nothing touches the file. */
    ExportFailure exportDesign (const XDeviceProxy& proxy, const XDSPTavrinSchematic& cachedSchematic,
                                juce::uint64 deviceKey,
                                const std::function<void (XSchematicContainer&)>& storePresets,
                                const juce::String& filePath)
    {
        auto schematic = createSchematic();

        if (schematic == nullptr)
            return ExportFailure::creatingSchematic;

        const auto& text = cachedSchematic.getData();

        if (text.isEmpty() || mayBeRewritingCaches (proxy))
            return ExportFailure::noDeviceData;

        if (! schematic->XloadContainerXMLFromDataBuffer (text.getData(), text.getSize())
            || ! schematic->XregenerateCurrentValueLists (deviceKey))
            return ExportFailure::updatingValues;

        storePresets (*schematic);

        if (! schematic->XsaveSchematicXML (filePath, true))
            return ExportFailure::saving;

        return ExportFailure::none;
    }

    /** Each parameter index of the netlist that names a parameter, with the
        values the compact presets hold for it. */
    void storeCompactPresetValues (XSchematicContainer& schematic, const XDSPHalvoranNetlist& netlist,
                                   const XDSPHalvoranPreset& presets)
    {
        // Free indexes are skipped: the walk goes on to the next one that names a parameter.
        for (int index = 0; index < compactParameterLimit; ++index)
        {
            XDSPTavrinParameterID parameter;

            if (! netlist.XobtainParamIDFromIndex (index, parameter))
                continue;

            for (int preset = 0; preset < compactPresetCount; ++preset)
            {
                int value = 0;

                if (presets.XgetPresetDataValue ((juce::uint16) preset, index, value))
                    schematic.XsetModulePresetValue (preset, parameter.XgetComponentID(), parameter.XgetModType(),
                                                     parameter.XgetChannelID(), parameter.XgetAuxID(),
                                                     parameter.XgetParamID(), value);
            }
        }
    }

    /** Every entry of every rack preset the holder contains. */
    void storeRackPresetValues (XSchematicContainer& schematic, XDSPDravikPreset& presets)
    {
        for (int preset = 0; preset < rackPresetCount; ++preset)
        {
            if (! presets.XhasPreset ((juce::uint16) preset))
                continue;

            for (int position = 0;;)
            {
                // A fresh identifier per entry: one whose target does not decode
                // keeps the fields it had, and must not repeat the entry before.
                XDSPTavrinParameterID parameter;
                parameter.XsetDSPType (rackDSPType);
                int value = 0;

                if (! presets.XobtainParamIDAndDateFromBuffer ((juce::uint16) preset, position, parameter, value))
                    break;

                schematic.XsetModulePresetValue (preset, parameter.XgetComponentID(), parameter.XgetModType(),
                                                 parameter.XgetChannelID(), parameter.XgetAuxID(),
                                                 parameter.XgetParamID(), value);
            }
        }
    }
}

//==============================================================================
bool XHalvoranDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile (const juce::String& filePath)
{
    JUCE_ASSERT_MESSAGE_THREAD

    static constexpr const char* className = "XHalvoranDSPPhysicalDevice";
    auto* proxy = getDSPProxy();

    if (proxy == nullptr)
        return reportExport (className, ExportFailure::creatingSchematic);

    const auto& netlist = proxy->getNetlist();
    auto& presets = proxy->getPresets();

    return reportExport (className, exportDesign (*proxy, proxy->getSchematic(), XgetDeviceKey(),
                                                  [&] (XSchematicContainer& schematic)
                                                  {
                                                      storeCompactPresetValues (schematic, netlist, presets);
                                                  },
                                                  filePath));
}

bool XDravikDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile (const juce::String& filePath)
{
    JUCE_ASSERT_MESSAGE_THREAD

    static constexpr const char* className = "XDravikDSPPhysicalDevice";
    auto* proxy = getDSPProxy();

    if (proxy == nullptr)
        return reportExport (className, ExportFailure::creatingSchematic);

    auto& presets = proxy->getPresets();

    return reportExport (className, exportDesign (*proxy, proxy->getSchematic(), XgetDeviceKey(),
                                                  [&] (XSchematicContainer& schematic)
                                                  {
                                                      storeRackPresetValues (schematic, presets);
                                                      // The option cards belong to the rack, not to the design.
                                                      schematic.xclearCardModuleFromSchematic();
                                                  },
                                                  filePath));
}
