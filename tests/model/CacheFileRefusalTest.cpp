// Every cache file a holder reads back, met as something that is no regular
// file of a sane size or as a link out of the application data folder: refused
// before anything is read, and named in the log. A link in a cache file's
// place is replaced by the file, never written through.

#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XHalvoranPanelConfig.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "XCacheFileWriters.h"
#include "XDataHolderTestHelpers.h"
#include "XHostileFiles.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <unistd.h>

using namespace DataHolderTest;

namespace
{
    /** One holder's load of the cache file of a device, and what it logs for
        a file longer than it takes. */
    struct Holder
    {
        const char* name;
        const char* suffix;
        // The text that starts each log line of this holder. Both netlists carry the same one, as
        // do the lines expected of them.
        const char* origin;
        std::function<bool (juce::uint64 deviceID)> load;
        // A function, because the path differs from case to case and the holders word this refusal
        // differently.
        std::function<juce::String (const juce::File& file)> tooLargeLine;
    };

    const juce::String leadsOut ("a link leading out of its folder");

    // Builds the wording the holders share for a refusal; only the netlists' line for a file that
    // is too large departs from it.
    juce::String cannotRead (const char* origin, const juce::File& file, const juce::String& why)
    {
        return juce::String (origin) + "Cannot read " + file.getFullPathName() + ": " + why;
    }

    template <typename Netlist>
    bool loadNetlist (juce::uint64 deviceID)
    {
        // The header has to be set before the load, because the device ID in it decides which
        // cache file is looked for.
        typename Netlist::Ptr netlist (new Netlist());
        netlist->XinitializeNetlistHeader (deviceID, 1);
        return netlist->XloadFromCacheFile();
    }

    template <typename Presets>
    bool loadPresets (juce::uint64 deviceID)
    {
        typename Presets::Ptr presets (new Presets());
        // Gives the presets their device ID first; without it the load would not look for the file
        // the test has prepared.
        presets->XinitializePresets (deviceID);
        return presets->XloadFromCacheFile();
    }

    // Rack and compact holders share a file suffix, so the tests give every case a device ID of
    // its own to keep the files apart.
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
              // The limit is 64 * 1024 * 1024 = 67108864 bytes, far below the 3 GiB of the sparse
              // file.
              return cannotRead ("XDSPTavrinSchematic->XloadFromCacheFile: ", file, "larger than 67108864 bytes");
          } },
        { "rack presets", "_Preset.dat", "XDSPDravikPreset->XloadFromCacheFile: ", loadPresets<XDSPDravikPreset>, [] (const juce::File& file)
          {
              // The limit is taken from the class, so the expected line follows when that constant
              // changes.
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
          }, [] (const juce::File& file)
          {
              return "XHalvoranMiniPanelConfig->XloadFromCacheFile: cache file size too large: " + file.getFullPathName();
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
                  // Up to 1000 sleeps of 10 ms, about ten seconds, during which a load that does
                  // not block can finish and set done.
                  for (int waited = 0; waited < 10000 && ! done; waited += 10)
                      juce::Thread::sleep (10);

                  // Repeats until the load has returned, since one release may come before the
                  // reader waits or be followed by another opening.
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
            // Has to come before the join, because the thread's loop ends only once it sees the
            // flag. The join is needed as well: destroying a thread that is still joinable ends
            // the program.
            done = true;
            thread.join();
        }

    private:
        // Members are initialised in this order and the thread starts running at once, so file and
        // done must stay declared ahead of it.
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
            // Counting up first gives each pair of holder and kind an unused path, starting with
            // device 5001, so no case meets the file of an earlier one.
            const auto file = cacheFile (sandbox, ++deviceID, holder.suffix);
            ASSERT_TRUE (XHostileFiles::make (kind.kind, file)) << holder.name << ", " << kind.name;

            // The link to the endless device is expected to be refused for leading out of the
            // folder, not for what it points at. Only the sparse file is a regular one in its
            // proper place, so it alone gets as far as the size limit.
            const auto expected = kind.kind == XHostileFiles::Kind::sparseThreeGiB ? holder.tooLargeLine (file)
                                : kind.kind == XHostileFiles::Kind::linkToDevZero ? cannotRead (holder.origin, file, leadsOut)
                                : cannotRead (holder.origin, file, "not a regular file");
            XLogCapture log (XUtility::XlogError);
            // Starts as true, so the expectation below passes only if the load really returned
            // false.
            bool loaded = true;

            {
                // The inner scope joins the helper thread before the results are checked. A load
                // that returns early ends the wait through the destructor.
                const FifoRelease release (file);
                loaded = holder.load (deviceID);
            }

            EXPECT_FALSE (loaded) << holder.name << ", " << kind.name;
            // Compares all captured lines at once, so a second error line fails the test just as a
            // wrong one does.
            EXPECT_EQ (log.getMessages().joinIntoString ("\n"), expected) << holder.name << ", " << kind.name;
        }
    }
}

TEST (CacheFileRefusal, EveryHolderRefusesALinkLeadingOutOfTheDataFolderUnreadAndNamesIt)
{
    XSettingsSandbox sandbox;
    XTemporaryFolder elsewhere;
    const auto outside = elsewhere.writeFile ("outside.dat", "not this application's");
    juce::uint64 deviceID = 6000;

    // The target is worked out per cache file, because a relative link is resolved from the folder
    // that holds the link.
    struct Link { const char* name; std::function<juce::String (const juce::File& cache)> target; };
    const Link links[] = {
        { "an absolute link", [&] (const juce::File&) { return outside.getFullPathName(); } },
        { "a relative link", [&] (const juce::File& cache) { return outside.getRelativePathFrom (cache.getParentDirectory()); } },
    };

    for (const auto& holder : holders)
    {
        for (const auto& link : links)
        {
            const auto file = cacheFile (sandbox, ++deviceID, holder.suffix);
            // symlink stores the text exactly as given, so the relative target stays relative.
            ASSERT_EQ (::symlink (link.target (file).toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << link.name;
            XLogCapture log (XUtility::XlogError);

            EXPECT_FALSE (holder.load (deviceID)) << holder.name << ", " << link.name;
            EXPECT_EQ (log.getMessages().joinIntoString ("\n"), cannotRead (holder.origin, file, leadsOut))
                << holder.name << ", " << link.name;
        }
    }

    // The refused loads must have left the file outside as it was.
    EXPECT_EQ (outside.loadFileAsString(), "not this application's");
}

TEST (CacheFileRefusal, ACacheFileReachedThroughLinksInsideTheDataFolderIsRead)
{
    XSettingsSandbox sandbox;
    auto& settings = XSystemSettings::XgetSystemSettings();
    const auto folder = sandbox.getApplicationFolder();
    const auto folderLink = sandbox.getHome().getChildFile ("linked-data");
    ASSERT_TRUE (folder.createSymbolicLink (folderLink, false));

    // A null linkTo means that the cache file itself is written as a regular file, and only the
    // way to its folder goes through a link.
    struct Case { const char* name; juce::uint64 deviceID; juce::String dataFolder; const char* linkTo; };
    const Case cases[] = {
        { "the data folder named through a link", 7001, folderLink.getFullPathName(), nullptr },
        { "a cache file linked to another file in the data folder", 7002, folder.getFullPathName(), "kept.xml" },
    };

    for (const auto& c : cases)
    {
        // In the first case this is the link in the sandbox's home, which leads to the same
        // folder, so the file is found under either name.
        settings.applicationDataFolder = c.dataFolder;
        const auto file = cacheFile (sandbox, c.deviceID, "_Schematic.xml");

        if (c.linkTo != nullptr)
        {
            writeFile (folder.getChildFile (c.linkTo), bytesOf ("<SCHEMATIC/>"));
            // The link ends at kept.xml inside the data folder, so following it does not lead out
            // and the load has to accept it.
            ASSERT_TRUE (folder.getChildFile (c.linkTo).createSymbolicLink (file, false)) << c.name;
        }
        else
        {
            writeFile (file, bytesOf ("<SCHEMATIC/>"));
        }

        XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
        schematic->XsetHeader (c.deviceID, {}, 1000);
        XLogCapture log (XUtility::XlogError);

        EXPECT_TRUE (schematic->XloadFromCacheFile()) << c.name;
        EXPECT_EQ (schematic->getData(), bytesOf ("<SCHEMATIC/>")) << c.name;
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString ("\n");
    }
}

TEST (CacheFileRefusal, EveryHolderWritesItsCacheFileInPlaceOfALinkNeverThroughIt)
{
    XSettingsSandbox sandbox;
    XTemporaryFolder elsewhere;
    juce::uint64 deviceID = 8000;

    for (const auto& writer : CacheFileWriters::writers)
    {
        const auto file = cacheFile (sandbox, ++deviceID, writer.suffix);
        const auto outside = elsewhere.writeFile (juce::String (deviceID) + ".dat", "not this application's");
        // Names a file that does not exist. Writing through the link would create it, which the
        // check after the loop would notice.
        const auto dangling = elsewhere.getFolder().getChildFile (juce::String (deviceID) + "-dangling.dat");

        for (const auto& target : { outside, dangling })
        {
            // Clears what the previous round wrote, because symlink fails when the name is already
            // taken.
            file.deleteFile();
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << writer.name;
            XLogCapture log (XUtility::XlogError);

            EXPECT_TRUE (writer.write (deviceID)) << writer.name << ", link to " << target.getFileName();
            EXPECT_TRUE (log.getMessages().isEmpty()) << writer.name << ": " << log.getMessages().joinIntoString ("\n");
            // Needed beside the next check, because existsAsFile follows links and would also be
            // true for a link that still leads to the outside file.
            EXPECT_FALSE (file.isSymbolicLink()) << writer.name << ", link to " << target.getFileName();
            EXPECT_TRUE (file.existsAsFile()) << writer.name << ", link to " << target.getFileName();
        }

        EXPECT_EQ (outside.loadFileAsString(), "not this application's") << writer.name;
        EXPECT_FALSE (dangling.exists()) << writer.name;
    }
}
