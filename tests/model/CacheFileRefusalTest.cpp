// Every cache file a holder reads back, met as something that is no regular
// file of a sane size: refused before anything is read, and named in the log.

#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrinSchematic.h"
#include "model/XHalvoranMiniPanelConfig.h"

#include "foundation/XLog.h"
#include "XDataHolderTestHelpers.h"
#include "XHostileFiles.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace DataHolderTest;

namespace
{
    /** One holder's load of the cache file of a device, and what it logs for
        a file longer than it takes (the same line for any path). */
    struct Holder
    {
        const char* name;
        const char* suffix;
        const char* origin;
        std::function<bool (juce::uint64 deviceID)> load;
        std::function<juce::String (const juce::File& file)> tooLargeLine;
    };

    juce::String cannotRead (const char* origin, const juce::File& file, const juce::String& why)
    {
        return juce::String (origin) + "Cannot read " + file.getFullPathName() + ": " + why;
    }

    template <typename Netlist>
    bool loadNetlist (juce::uint64 deviceID)
    {
        typename Netlist::Ptr netlist (new Netlist());
        netlist->XinitializeNetlistHeader (deviceID, 1);
        return netlist->XloadFromCacheFile();
    }

    template <typename Presets>
    bool loadPresets (juce::uint64 deviceID)
    {
        typename Presets::Ptr presets (new Presets());
        presets->XinitializePresets (deviceID);
        return presets->XloadFromCacheFile();
    }

    const Holder holders[] = {
        { "rack netlist", "_Netlist.dat", "XDSPTavrinNetlist->XloadFromCacheFile: ", loadNetlist<XDSPDravikNetlist>, [] (const juce::File& file)
          {
              return "XDSPTavrinNetlist->XloadFromCacheFile: File data less than netlist size or larger than buffer. "
                     "Invalid netlist file" + file.getFullPathName();
          } },
        { "compact netlist", "_Netlist.dat", "XDSPTavrinNetlist->XloadFromCacheFile: ", loadNetlist<XDSPHalvoranNetlist>, [] (const juce::File& file)
          {
              return "XDSPTavrinNetlist->XloadFromCacheFile: File data less than netlist size or larger than buffer. "
                     "Invalid netlist file" + file.getFullPathName();
          } },
        { "schematic", "_Schematic.xml", "XDSPTavrinSchematic->XloadFromCacheFile: ", [] (juce::uint64 deviceID)
          {
              XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
              schematic->XsetHeader (deviceID, {}, 1000);
              return schematic->XloadFromCacheFile();
          }, [] (const juce::File& file)
          {
              return cannotRead ("XDSPTavrinSchematic->XloadFromCacheFile: ", file, "larger than 67108864 bytes");
          } },
        { "rack presets", "_Preset.dat", "XDSPDravikPreset->XloadFromCacheFile: ", loadPresets<XDSPDravikPreset>, [] (const juce::File& file)
          {
              return cannotRead ("XDSPDravikPreset->XloadFromCacheFile: ", file,
                                 "larger than " + juce::String (XDSPDravikPreset::maxCacheFileBytes) + " bytes");
          } },
        { "compact presets", "_Preset.dat", "XDSPHalvoranPreset->XloadFromCacheFile: ", loadPresets<XDSPHalvoranPreset>, [] (const juce::File& file)
          {
              return cannotRead ("XDSPHalvoranPreset->XloadFromCacheFile: ", file,
                                 "larger than " + juce::String (XDSPHalvoranPreset::maxCacheFileBytes) + " bytes");
          } },
        { "mini panel", "_MiniPanel.dat", "XHalvoranMiniPanelConfig->XloadFromCacheFile: ", [] (juce::uint64 deviceID)
          {
              XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
              config->XsetDeviceID (deviceID);
              return config->XloadFromCacheFile();
          }, [] (const juce::File&)
          {
              return juce::String ("XHalvoranMiniPanelConfig->XloadFromCacheFile: cache file size too large");
          } },
    };

    /** Should a load wait in the opening of a FIFO, it is let go after a while,
        so that the case fails instead of holding the program. */
    class FifoRelease
    {
    public:
        explicit FifoRelease (const juce::File& fileToWatch)
            : file (fileToWatch),
              thread ([this]
              {
                  for (int waited = 0; waited < 10000 && ! done; waited += 10)
                      juce::Thread::sleep (10);

                  while (! done)
                  {
                      XHostileFiles::releaseWaitingReader (file);
                      juce::Thread::sleep (10);
                  }
              })
        {
        }

        ~FifoRelease()
        {
            done = true;
            thread.join();
        }

    private:
        const juce::File file;
        std::atomic<bool> done { false };
        std::thread thread;
    };
}

TEST (CacheFileRefusal, EveryHolderRefusesAFifoAnEndlessDeviceAndAHugeSparseFileUnreadAndNamesIt)
{
    XSettingsSandbox sandbox;
    juce::uint64 deviceID = 5000;

    for (const auto& holder : holders)
    {
        for (const auto& kind : XHostileFiles::allKinds)
        {
            const auto file = cacheFile (sandbox, ++deviceID, holder.suffix);
            ASSERT_TRUE (XHostileFiles::make (kind.kind, file)) << holder.name << ", " << kind.name;

            const auto expected = kind.kind == XHostileFiles::Kind::sparseThreeGiB
                                      ? holder.tooLargeLine (file)
                                      : cannotRead (holder.origin, file, "not a regular file");
            XLogCapture log (XUtility::XlogError);
            bool loaded = true;

            {
                const FifoRelease release (file);
                loaded = holder.load (deviceID);
            }

            EXPECT_FALSE (loaded) << holder.name << ", " << kind.name;
            EXPECT_EQ (log.getMessages(), juce::StringArray (expected)) << holder.name << ", " << kind.name;
        }
    }
}
