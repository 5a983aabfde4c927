/*
 * Offers a table of functions that each build one kind of holder, give it a device identifier and,
 * where needed, some minimal content, then write it out. Two templates serve the netlists and
 * presets, whose classes take the same calls; lambdas serve the rest. The identifier is set before
 * the write, and the returned bool passes on the result.
 */
#pragma once

#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XHalvoranPanelConfig.h"

#include <cstring>
#include <functional>

/** Every holder that writes a device's cache file into the application data
    folder, each writing content of its own. Header only. */
namespace CacheFileWriters
{
    /** One holder's write of the cache file of a device, with content of its own. */
    struct Writer
    {
        const char* name;
        /* Not unique: both netlists share one suffix and both preset holders another, so tell
           entries apart by name. */
        const char* suffix;
        std::function<bool (juce::uint64 deviceID)> write;
    };

    template <typename Netlist>
    bool writeNetlist (juce::uint64 deviceID)
    {
        typename Netlist::Ptr netlist (new Netlist());
        netlist->XinitializeNetlistHeader (deviceID, 1);
        return netlist->XwriteToCacheFile();
    }

    template <typename Presets>
    bool writePresets (juce::uint64 deviceID)
    {
        typename Presets::Ptr presets (new Presets());
        presets->XinitializePresets (deviceID);
        /* If the preset cannot be enabled, the && skips the write and the result is false. */
        return presets->XenablePreset (1, "Kept", false) && presets->XwriteToCacheFile();
    }

    /* Being inline, the array is one object shared by all sources that include this header. */
    inline const Writer writers[] = {
        { "rack netlist", "_Netlist.dat", writeNetlist<XDSPDravikNetlist> },
        { "compact netlist", "_Netlist.dat", writeNetlist<XDSPHalvoranNetlist> },
        { "rack presets", "_Preset.dat", writePresets<XDSPDravikPreset> },
        { "compact presets", "_Preset.dat", writePresets<XDSPHalvoranPreset> },
        { "schematic", "_Schematic.xml", [] (juce::uint64 deviceID)
          {
              XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
              schematic->XsetHeader (deviceID, {}, 1000);
              /* Copies the four characters without the terminating zero; the allocated size and
                 the copied size must stay equal. */
              std::memcpy (schematic->XallocateDataBuffer (4), "<S/>", 4);
              return schematic->XwriteToCacheFile();
          } },
        { "mini panel", "_MiniPanel.dat", [] (juce::uint64 deviceID)
          {
              XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
              config->XsetDeviceID (deviceID);
              /* Only a size is given; no bytes are filled in here. */
              config->XsetDataSize (10);
              return config->XwriteToCacheFile();
          } },
        { "panel", "_Panel.xml", [] (juce::uint64 deviceID)
          {
              XHalvoranPanelConfig::Ptr config (new XHalvoranPanelConfig());
              config->XsetDeviceID (deviceID);
              std::memcpy (config->XallocateDeviceFileBuffer (3), "abc", 3);
              return config->XwriteToCacheFile();
          } },
        { "third-party control", "_3rdParty.dat", [] (juce::uint64 deviceID)
          {
              XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());
              config->XsetDeviceID (deviceID);
              return config->XwriteToCacheFile();
          } },
    };
}
