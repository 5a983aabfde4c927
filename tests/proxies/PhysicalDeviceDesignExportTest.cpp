/*
 * Tests that export the design of a compact or a rack DSP device to an XML file and read that file
 * back. Each test first gives the proxy a design: the compact proxy reads it from cache files that
 * must be on disk beforehand, while the rack proxy has its schematic and preset holders filled
 * directly. A physical device made on that proxy then runs the export. The outcome is judged by
 * the return value, the captured error lines and the mixer module found in the reloaded file. The
 * design and the target both lie in the home folder of the sandbox.
 */
#include "compile/XCompileClasses.h"
#include "containers/XContainerClasses.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XModelClasses.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyProcessorPool.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "schematic/XSchematicClasses.h"
#include "services/XHalvoranService.h"

#include "../compile/XSchematicTestFixture.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    namespace M = SchematicTestModules;
    namespace T = DSPTestModules;

    // The identities, the schematic header, the netlist header and the presets all take this one
    // key, so the stored data and the proxy under test name the same device.
    constexpr juce::uint64 deviceKey = 0x001122334455ull;

    /** The mixer's module identifier in every design here. */
    constexpr juce::uint16 mixerID = 10;

    /** Gain (MT 2, P 0) and mute (MT 1, P 1) of mixer channel 0. */
    constexpr juce::uint32 gainKey = 0x02000000;
    // The top byte equals MT and the low end equals P: MT 2 with P 0 gives 0x02000000, MT 1 with P
    // 1 gives 0x01000001. Channel 0 leaves the bits between at zero.
    constexpr juce::uint32 muteKey = 0x01000001;

    // After the mixer identifier 10 the path gives MT first and P last, so 2/0/0/0 is the gain and
    // 1/0/0/1 the mute. Both paths must address the same parameters as gainKey and muteKey,
    // because the rack test writes by path and reads back by key.
    const juce::String rackGainPath ("/DSP/Mixer/10/2/0/0/0");
    const juce::String rackMutePath ("/DSP/Mixer/10/1/0/0/1");

    // Tests compare whole log lines, so the method name in the literal has to keep the exact
    // spelling that is logged.
    juce::String exportLine (const char* className, const char* text)
    {
        return juce::String (className) + "::XexportDeviceSchamaticAndPresetToFile: " + text;
    }

    // A device without a design and a device whose proxy is busy both end with this same line.
    const char* const noData = "cannot obtain device schematic or preset data. operation aborted!";

    /** A compact design: the mixer and the three system modules of one core. */
    juce::String compactSchematic()
    {
        // The system modules take identifiers 1 to 3, apart from the mixer's 10, so a lookup by
        // mixerID cannot hit one of them.
        return "<ROOT><SCHEMATIC DSP_TYPE=\"0\" NUM_DSP_CORE=\"1\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\">"
               + M::moduleElement (T::mixer, mixerID, "Mix A")
               + "<CPU_COMP>" + M::moduleElement (M::cpuModule, 1, "CPU") + "</CPU_COMP>"
               + "<HW_COMP>" + M::moduleElement (M::hardwareModule, 2, "HW") + "</HW_COMP>"
               + "<SYS_COMP>" + M::moduleElement (M::systemModule, 3, "SYS") + "</SYS_COMP></SCHEMATIC></ROOT>";
    }

    // Sets the key before the proxy sees the identity. The identity is then moved into the proxy's
    // constructor, so a test has no handle to change it afterwards.
    template <typename Identity>
    std::unique_ptr<XDeviceID> makeIdentity()
    {
        auto identity = std::make_unique<Identity>();
        identity->XsetID (deviceKey);
        return identity;
    }

    /** Compact and rack DSP proxies of the device whose loading flag a test sets. */
    struct CompactProxy : public XHalvoranDSPDeviceProxy
    {
        // The using declaration makes setLoading callable from outside the class, which the
        // "loading" case of the busy-proxy test depends on.
        CompactProxy() : XHalvoranDSPDeviceProxy (makeIdentity<XHalvoranDeviceID>()) {}
        using XDeviceProxy::setLoading;
    };

    struct RackProxy : public XDravikDSPDeviceProxy
    {
        RackProxy() : XDravikDSPDeviceProxy (makeIdentity<XDravikDeviceID>()) {}
        using XDeviceProxy::setLoading;
    };

    class PhysicalDeviceDesignExport : public ::testing::Test
    {
    protected:
        // Runs once, before the first test of the suite, so the classes are registered before any
        // test loads or builds a schematic.
        static void SetUpTestSuite()
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterSchematicClasses();
            XregisterCompileClasses();
        }

        // Drops the two singletons after each test so that none of their state reaches the next
        // one. TearDown runs before the fixture's members are destroyed, so both go while the
        // sandbox still exists.
        void TearDown() override
        {
            XProxyProcessorPool::XdeleteInstance();
            XHalvoranService::deleteInstance();
        }

        // Only names the file and creates nothing, so its presence after an export shows that the
        // export wrote it.
        juce::File target() const     { return sandbox.getHome().getChildFile ("export.xml"); }

        /** The bytes of a schematic file of the design, as a device reports it back. */
        juce::MemoryBlock designBytes (XSchematicContainer& schematic) const
        {
            const auto file = sandbox.getHome().getChildFile ("design.xml");
            // These checks record a failure but do not leave the helper, so after a failed save
            // the returned block may be empty.
            EXPECT_TRUE (schematic.XsaveSchematicXML (file.getFullPathName(), true));
            juce::MemoryBlock bytes;
            EXPECT_TRUE (file.loadFileAsData (bytes));
            // The design file is removed once read, so it cannot be left beside the export.
            file.deleteFile();
            return bytes;
        }

        /** Cache files the compact proxy reads as the device's design: the
            text, a netlist of gain and mute of mixer channel 0 (indexes 0 and
            1) unless empty, and the presets the writer fills. */
        void writeCompactCaches (const juce::MemoryBlock& text, bool withParameters,
                                 const std::function<void (XDSPHalvoranPreset&)>& fillPresets)
        {
            // The ASSERT macros in this helper return from the helper alone. A failed write is
            // recorded as a failure, yet the calling test runs on.
            XDSPTavrinSchematic schematic;
            schematic.XsetHeader (deviceKey, {}, 1000);
            // An empty text skips both the copy and the write below, so no schematic cache file is
            // produced for it.
            if (! text.isEmpty())
                std::memcpy (schematic.XallocateDataBuffer (text.getSize()), text.getData(), text.getSize());
            ASSERT_TRUE (text.isEmpty() || schematic.XwriteToCacheFile());

            XDSPHalvoranNetlist netlist;
            netlist.XinitializeNetlistHeader (deviceKey, 1);

            if (withParameters)
            {
                // The order of the pairs fixes the netlist index: gain is added first and becomes
                // index 0, mute becomes index 1. Compact preset values carry no key, just their
                // position, so swapping the pairs would store a gain value under the mute key.
                for (auto [mt, p] : { std::pair<int, int> (2, 0), std::pair<int, int> (1, 1) })
                {
                    // The six adds together describe one parameter. Each pass adds one value per
                    // field, which keeps the fields in step by index.
                    ASSERT_TRUE (netlist.XaddParamModuleNumber (mixerID));
                    ASSERT_TRUE (netlist.XaddParamChannel (0));
                    ASSERT_TRUE (netlist.XaddParamAux (0));
                    ASSERT_TRUE (netlist.XaddParamNumber ((juce::uint16) p));
                    ASSERT_TRUE (netlist.XaddParamModType ((juce::uint8) mt));
                    ASSERT_TRUE (netlist.XaddParamDefaultValue (0));
                }
            }

            ASSERT_TRUE (netlist.XwriteToCacheFile());

            XDSPHalvoranPreset presets;
            presets.XinitializePresets (deviceKey);
            // The callback runs after the presets are initialised and before they are written, so
            // what it adds ends up in the cache file.
            fillPresets (presets);
            ASSERT_TRUE (presets.XwriteToCacheFile());
        }

        /** A compact proxy that has read the caches. */
        std::unique_ptr<CompactProxy> compactProxyWithCaches()
        {
            auto proxy = std::make_unique<CompactProxy>();
            // This capture ends with the helper, so lines logged while the caches are read stay
            // out of the capture a test opens later.
            XLogCapture quiet (XUtility::XlogNone);
            // This call makes the proxy read its cache files, even with a null definition, so the
            // files must have been written by now.
            proxy->XsetDeviceDefinitionCache (nullptr);
            return proxy;
        }

        /** A rack design: the mixer and a card of 8 analogue inputs in slot 3. */
        juce::MemoryBlock rackDesignWithCard() const
        {
            auto schematic = XSchematicFixture::loadSchematic (M::rackSchematic (M::moduleElement (T::mixer, mixerID, "Mix A")));
            EXPECT_NE (schematic, nullptr);

            // EXPECT_NE does not stop the helper, so null has to be caught here before the
            // schematic is used. The caller then gets an empty block.
            if (schematic == nullptr)
                return {};

            EXPECT_TRUE (schematic->XreplaceCardModuleToSchematic (T::analogInCard, 3, 8));
            // Proves that the card is in the design. Without this check, a card count of 0 after
            // the export could also mean that there never was a card.
            EXPECT_EQ (cardCount (*schematic), 1);
            return designBytes (*schematic);
        }

        // Fills the proxy's own holders without any cache file. The presets are initialised but
        // none is enabled, so a test that wants values adds them after this call.
        static void setRackDesign (RackProxy& proxy, const juce::MemoryBlock& text)
        {
            auto& schematic = proxy.getSchematic();
            schematic.XsetHeader (deviceKey, {}, 1000);

            if (auto* buffer = schematic.XallocateDataBuffer (text.getSize()))
                std::memcpy (buffer, text.getData(), text.getSize());

            proxy.getPresets().XinitializePresets (deviceKey);
        }

        /** The exported file read back. */
        std::unique_ptr<XSchematicContainer> exported() const
        {
            auto schematic = XSchematicFixture::makeSchematic();
            EXPECT_NE (schematic, nullptr);

            // A file that is missing or does not load gives null without a failure of its own; the
            // caller's ASSERT_NE reports it.
            if (schematic == nullptr || ! schematic->XloadSchematicXML (target().getFullPathName()))
                return {};

            return schematic;
        }

        // Gives null when no module has identifier 10 or when that module is not compilable. The
        // module belongs to the schematic, which must stay alive while the pointer is used.
        static XCompilableComponent* mixerOf (const XSchematicContainer& schematic)
        {
            return dynamic_cast<XCompilableComponent*> (schematic.XgetChildByComponentID (mixerID));
        }

        static int cardCount (const XSchematicContainer& schematic)
        {
            int count = 0, index = 0;

            // The loop never changes index itself: XgetNextChild moves it on, and a null child
            // ends the walk.
            while (auto* child = schematic.XgetNextChild (index))
                if (dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr)
                    ++count;

            return count;
        }

        /** The preset numbers the mixer holds. */
        static std::vector<int> presetsOf (const XCompilableComponent& module)
        {
            // The numbers come out in ascending order, so tests can compare with an ordered list
            // such as { 0, 69 }.
            std::vector<int> numbers;

            for (int n = 0; n < XSchematicContainer::numPresets; ++n)
                if (module.XhasPreset (n))
                    numbers.push_back (n);

            return numbers;
        }

        /** The value as text; "absent" when the preset does not hold the key. */
        static std::string presetValue (const XCompilableComponent& module, int preset, juce::uint32 key)
        {
            juce::var value;
            auto* stored = module.getPreset (preset);
            // The null test must come first, as the lookup runs on the stored values. A preset
            // that is not there and a key that is not in it both read "absent".
            return stored != nullptr && stored->XgetValueByKey (key, value) ? value.toString().toStdString() : "absent";
        }

        // Declared before the definitions, so the sandbox is set up first and taken down last.
        XSettingsSandbox sandbox;
        XSchematicFixture definitions;
    };
}

//==============================================================================
TEST_F (PhysicalDeviceDesignExport, ACompactDeviceWithoutACachedSchematicWritesNoFile)
{
    // No cache is written and the proxy is not told to read one, so it has no schematic to export.
    CompactProxy proxy;
    XHalvoranDSPPhysicalDevice device (&proxy);
    XLogCapture log (XUtility::XlogError);

    EXPECT_FALSE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName()));
    // The whole list is compared, so an additional error line would fail the test as well.
    EXPECT_EQ (log.getMessages(), juce::StringArray (exportLine ("XHalvoranDSPPhysicalDevice", noData)));
    EXPECT_FALSE (target().exists());
}

TEST_F (PhysicalDeviceDesignExport, ACompactExportStoresEachPresetValueUnderTheParameterItsNetlistIndexNames)
{
    auto design = XSchematicFixture::loadSchematic (compactSchematic());
    ASSERT_NE (design, nullptr);
    writeCompactCaches (designBytes (*design), true, [] (XDSPHalvoranPreset& presets)
    {
        ASSERT_TRUE (presets.XenablePreset (0, "First", false));
        ASSERT_TRUE (presets.XwriteNextPresetValue (0, 30));       // index 0: gain
        ASSERT_TRUE (presets.XwriteNextPresetValue (0, 1));        // index 1: mute
        ASSERT_TRUE (presets.XenablePreset (69, "Last", false));
        // The disabled entry still uses up index 0, so the -20 that follows lands on index 1, the
        // mute. Without it, -20 would be stored as the gain.
        ASSERT_TRUE (presets.XwriteNextDisabledPresetValue (69));  // no gain
        ASSERT_TRUE (presets.XwriteNextPresetValue (69, -20));     // mute
    });
    auto proxy = compactProxyWithCaches();
    XHalvoranDSPPhysicalDevice device (proxy.get());

    // Opened after the caches were read, so only errors logged from here on count.
    XLogCapture log (XUtility::XlogError);
    ASSERT_TRUE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName()));
    // Asking the compact holder for preset 70 or above would log an invalid preset ID.
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");

    const auto schematic = exported();
    ASSERT_NE (schematic, nullptr);
    auto* mixer = mixerOf (*schematic);
    ASSERT_NE (mixer, nullptr);
    // Covers both ends of the compact range: preset 0 is the first, 69 the last the holder
    // accepts.
    EXPECT_EQ (presetsOf (*mixer), std::vector<int> ({ 0, 69 }));
    EXPECT_EQ (presetValue (*mixer, 0, gainKey), "30");
    EXPECT_EQ (presetValue (*mixer, 0, muteKey), "1");
    EXPECT_EQ (presetValue (*mixer, 69, gainKey), "absent") << "a disabled entry stores nothing";
    EXPECT_EQ (presetValue (*mixer, 69, muteKey), "-20");
    EXPECT_NE (mixer->getCurrentValues(), nullptr);
}

TEST_F (PhysicalDeviceDesignExport, ACompactNetlistThatNamesNoParameterExportsTheCurrentValuesOnly)
{
    auto design = XSchematicFixture::loadSchematic (compactSchematic());
    ASSERT_NE (design, nullptr);
    writeCompactCaches (designBytes (*design), false, [] (XDSPHalvoranPreset& presets)
    {
        // Preset 3 does hold a value, but with no netlist entry there is no key to store 30 under,
        // so the mixer must end up without presets.
        ASSERT_TRUE (presets.XenablePreset (3, "Held", false));
        ASSERT_TRUE (presets.XwriteNextPresetValue (3, 30));
    });
    auto proxy = compactProxyWithCaches();
    XHalvoranDSPPhysicalDevice device (proxy.get());

    ASSERT_TRUE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName()));

    const auto schematic = exported();
    ASSERT_NE (schematic, nullptr);
    auto* mixer = mixerOf (*schematic);
    ASSERT_NE (mixer, nullptr);
    EXPECT_TRUE (presetsOf (*mixer).empty());
    ASSERT_NE (mixer->getCurrentValues(), nullptr);
    juce::var gain;
    // Only the presence of the gain among the current values is checked, not its value.
    EXPECT_TRUE (mixer->getCurrentValues()->XgetValueByKey (gainKey, gain));
}

TEST_F (PhysicalDeviceDesignExport, ARackExportStoresEveryPresetEntryAndLeavesTheCardModulesOut)
{
    RackProxy proxy;
    // Must come before the presets are enabled below, since it initialises the preset holder.
    setRackDesign (proxy, rackDesignWithCard());
    auto& presets = proxy.getPresets();
    ASSERT_TRUE (presets.XenablePreset (0, "First", false));
    ASSERT_TRUE (presets.XwriteNextPresetValue (0, rackGainPath, 12));
    ASSERT_TRUE (presets.XwriteNextPresetValue (0, rackMutePath, 1));
    // A target that does not decode must not land on the entry read before it.
    ASSERT_TRUE (presets.XwriteNextPresetValue (0, "/XYZ/A/1/2/3/4/5", 99));
    // Rack presets go beyond the compact limit of 69; 199 checks that the export reaches that far.
    ASSERT_TRUE (presets.XenablePreset (199, "Last", false));
    ASSERT_TRUE (presets.XwriteNextPresetValue (199, rackGainPath, -7));
    XDravikDSPPhysicalDevice device (&proxy);

    ASSERT_TRUE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName()));

    const auto schematic = exported();
    ASSERT_NE (schematic, nullptr);
    // The design went in with one card, so 0 here means that the export took it out.
    EXPECT_EQ (cardCount (*schematic), 0);
    auto* mixer = mixerOf (*schematic);
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (presetsOf (*mixer), std::vector<int> ({ 0, 199 }));
    EXPECT_EQ (presetValue (*mixer, 0, gainKey), "12");
    // The entry with 99 comes right after the mute's. If a path that does not decode kept the
    // previous key, the mute would read 99 instead of 1.
    EXPECT_EQ (presetValue (*mixer, 0, muteKey), "1");
    EXPECT_EQ (presetValue (*mixer, 199, gainKey), "-7");
}

TEST_F (PhysicalDeviceDesignExport, ARackDeviceWithoutPresetsExportsNoModulePresetsAndNoCardModules)
{
    RackProxy proxy;
    setRackDesign (proxy, rackDesignWithCard());
    XDravikDSPPhysicalDevice device (&proxy);

    ASSERT_TRUE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName()));

    const auto schematic = exported();
    ASSERT_NE (schematic, nullptr);
    EXPECT_EQ (cardCount (*schematic), 0);
    auto* mixer = mixerOf (*schematic);
    ASSERT_NE (mixer, nullptr);
    EXPECT_TRUE (presetsOf (*mixer).empty());
    // Asks the schematic as a whole, so a preset stored in a module other than the mixer would not
    // go unnoticed.
    EXPECT_FALSE (schematic->XhasModulePreset (0));
}

TEST_F (PhysicalDeviceDesignExport, NoExportRunsWhileTheProxyMayBeRewritingItsCaches)
{
    struct Case
    {
        const char* name;
        std::function<void (XDeviceProxy&)> prepare;
        // Stands for both outcomes, the return value and whether the file exists.
        bool exports;
    };

    const Case cases[] = {
        { "in step",          [] (XDeviceProxy& p) { p.XsetDeviceLoadState (1); },             true },
        { "out of step",      [] (XDeviceProxy& p) { p.XsetDeviceLoadState (2); },             true },
        { "load pending",     [] (XDeviceProxy& p) { p.XsetDeviceLoadState (3); },             false },
        { "loading",          [] (XDeviceProxy& p)
                              {
                                  // The table passes the base proxy, but setLoading can be called
                                  // just through the two test structs. One of the two casts
                                  // matches in each call.
                                  if (auto* rack = dynamic_cast<RackProxy*> (&p)) rack->setLoading (true);
                                  if (auto* compact = dynamic_cast<CompactProxy*> (&p)) compact->setLoading (true);
                              },                                                               false },
        { "reading online",   [] (XDeviceProxy& p) { p.xstartOnlineCheckProcess(); },          false },
    };

    auto compactDesign = XSchematicFixture::loadSchematic (compactSchematic());
    ASSERT_NE (compactDesign, nullptr);
    // No preset is filled in, because this test asks only whether an export runs, not what it
    // stores.
    writeCompactCaches (designBytes (*compactDesign), true, [] (XDSPHalvoranPreset&) {});
    const auto rackDesign = rackDesignWithCard();

    for (const auto& c : cases)
    {
        // New proxies for each case, so a load state or flag set by one case cannot decide the
        // next.
        auto compact = compactProxyWithCaches();
        RackProxy rack;
        setRackDesign (rack, rackDesign);
        XHalvoranDSPPhysicalDevice compactDevice (compact.get());
        XDravikDSPPhysicalDevice rackDevice (&rack);
        c.prepare (*compact);
        c.prepare (rack);

        for (auto* className : { "XHalvoranDSPPhysicalDevice", "XDravikDSPPhysicalDevice" })
        {
            // Removes the file of the run before, so that existsAsFile below speaks for this
            // export alone.
            target().deleteFile();
            const bool isCompact = juce::String (className) == "XHalvoranDSPPhysicalDevice";
            XLogCapture log (XUtility::XlogError);
            const bool result = isCompact ? compactDevice.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName())
                                          : rackDevice.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName());

            EXPECT_EQ (result, c.exports) << c.name << ", " << className;
            EXPECT_EQ (target().existsAsFile(), c.exports) << c.name << ", " << className;

            if (! c.exports)
            {
                EXPECT_EQ (log.getMessages(), juce::StringArray (exportLine (className, noData))) << c.name << ", " << className;
            }
        }

        // Ends the check that the last case started, before both proxies go out of scope. The
        // other cases make the same call without having started one.
        compact->xstopOnlineCheckProcess();
        rack.xstopOnlineCheckProcess();
    }
}

TEST_F (PhysicalDeviceDesignExport, ACachedSchematicTheBoundedParseRefusesEndsTheExportBeforeTheFile)
{
    juce::String deep;

    for (int i = 0; i < 300; ++i)
        deep << "<N>";

    struct Case
    {
        const char* name;
        juce::String text;
    };

    // The last text is well-formed XML that merely lacks the SCHEMATIC element, so the refusal
    // covers more than parse errors.
    const Case cases[] = {
        { "entity declaration", "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><ROOT><SCHEMATIC/></ROOT>" },
        { "nested too deep",    "<ROOT>" + deep + "<SCHEMATIC/></ROOT>" },
        { "not XML",            "\x01\x02 not a schematic" },
        { "no SCHEMATIC",       "<ROOT><OTHER/></ROOT>" },
    };

    for (const auto& c : cases)
    {
        RackProxy proxy;
        // The block takes its length from the string's size, so no terminating zero becomes part
        // of the cached text.
        const auto bytes = c.text.toStdString();
        setRackDesign (proxy, juce::MemoryBlock (bytes.data(), bytes.size()));
        XDravikDSPPhysicalDevice device (&proxy);
        // An older file at the target shows whether a refused export touches it: its text must be
        // the same afterwards.
        ASSERT_TRUE (target().replaceWithText ("earlier export"));

        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (device.XexportDeviceSchamaticAndPresetToFile (target().getFullPathName())) << c.name;
        // Looks for this one line among the captured ones, so further errors logged on the way do
        // not matter.
        EXPECT_TRUE (log.hasMessage (exportLine ("XDravikDSPPhysicalDevice",
                                                 "Error updating schamatic with current value. operation aborted!")))
            << c.name << ": " << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (target().loadFileAsString(), "earlier export") << c.name;
    }
}

TEST_F (PhysicalDeviceDesignExport, ASaveThatFailsIsReportedAndLeavesNoFile)
{
    RackProxy proxy;
    setRackDesign (proxy, rackDesignWithCard());
    XDravikDSPPhysicalDevice device (&proxy);
    const auto folder = sandbox.getHome().getChildFile ("taken");
    ASSERT_TRUE (folder.createDirectory());

    // One path is taken by an existing folder and the other is relative. The design itself is
    // valid, so the export gets as far as saving.
    for (const auto& path : { folder.getFullPathName(), juce::String ("relative/export.xml") })
    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (device.XexportDeviceSchamaticAndPresetToFile (path)) << path;
        EXPECT_TRUE (log.hasMessage (exportLine ("XDravikDSPPhysicalDevice", "Error saving schematic to file. operation aborted!")))
            << path << ": " << log.getMessages().joinIntoString ("\n");
    }

    // The failed save must not have removed or replaced the folder that stood at its path.
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PhysicalDeviceDesignExport, WithoutADSPProxyNoSchematicIsMade)
{
    XHalvoranDeviceProxy compactOnly (makeIdentity<XHalvoranDeviceID>());
    XDravikDeviceProxy rackOnly (makeIdentity<XDravikDeviceID>());
    // Each class is tried with no proxy at all and with a proxy of its family that is not a DSP
    // proxy.
    XHalvoranDSPPhysicalDevice compactWithout (nullptr), compactPlain (&compactOnly);
    XDravikDSPPhysicalDevice rackWithout (nullptr), rackPlain (&rackOnly);
    const auto path = target().getFullPathName();
    const auto compactLine = exportLine ("XHalvoranDSPPhysicalDevice", "error creating schematic. Operation aborted!");
    const auto rackLine = exportLine ("XDravikDSPPhysicalDevice", "error creating schematic. Operation aborted!");

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (compactWithout.XexportDeviceSchamaticAndPresetToFile (path));
    EXPECT_FALSE (compactPlain.XexportDeviceSchamaticAndPresetToFile (path));
    EXPECT_FALSE (rackWithout.XexportDeviceSchamaticAndPresetToFile (path));
    EXPECT_FALSE (rackPlain.XexportDeviceSchamaticAndPresetToFile (path));
    // Four calls give four lines in call order, two compact and then two rack, so each call logs
    // exactly once.
    EXPECT_EQ (log.getMessages(), juce::StringArray (compactLine, compactLine, rackLine, rackLine));
    EXPECT_FALSE (target().exists());
}
