#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XRackProjectBuilder.h"
#include "XScopedShippedDefinitions.h"
#include "XTemporaryFolder.h"

#include "schematic/XModulePreset.h"

#include <gtest/gtest.h>

/*
    What a compile hands to rack units as presets and designs (the schematic
    text, presets included), and the project file saved beside them, for a small project whose presets differ from one another: full
    presets, presets with values changed, presets holding some values only, a
    named preset no module stores values in and the last slot. Both are pinned
    to files kept with the tests, so that a change to how presets are held or
    written cannot change what devices receive or what is saved.
*/
namespace
{
    const juce::File fixtures (HARBORLINE_DEVICES_FIXTURES_DIR);

    juce::Array<XDSPCompilableComponent*> processingModules (XDravikDSPDevice& device)
    {
        juce::Array<XDSPCompilableComponent*> modules;
        int index = 0;

        if (auto* schematic = device.getFirstSchematic())
            while (auto* child = schematic->XgetNextChild (index))
                if (auto* module = dynamic_cast<XDSPCompilableComponent*> (child); module != nullptr && module->XhasPreset (0))
                    modules.add (module);

        return modules;
    }

    /** Makes the project's presets differ as a user's do. */
    void varyPresets (XRackProjectBuilder& built)
    {
        auto& names = *built.project->XgetPresetContainer();
        names.XaddProjectPresetData (120, "Named only", false);
        names.XaddProjectPresetData (199, "Last", true);

        int step = 0;

        for (auto* device : built.getDevices())
        {
            const auto modules = processingModules (*device);

            for (int m = 0; m < modules.size(); ++m)
            {
                auto* module = modules[m];

                // Preset 1: every integer value its own.
                for (const auto& [key, value] : module->getPreset (1)->getValues())
                    if (value->getValueType() == 0)
                        module->XsetPresetValue (1, value->getModuleType(), value->getChannel(), value->getAux(),
                                                 value->getParameter(), (int) (step++ % 201) - 100);

                // Preset 2: the first module of each device keeps every other value only.
                if (m == 0)
                {
                    juce::Array<juce::uint32> keys;
                    bool drop = false;

                    for (const auto& [key, value] : module->getPreset (2)->getValues())
                        if ((drop = ! drop))
                            keys.add (key);

                    for (auto key : keys)
                        module->XremoveValueFromPreset (2, key);
                }
            }

            modules.getFirst()->XsetCurrentValueToPreset (199);
        }
    }

    /** Every record a push offers the units, device after device, as the units receive them. */
    juce::MemoryBlock sentPresetRecords (XRackProjectBuilder& built)
    {
        juce::MemoryOutputStream out;

        for (auto* device : built.getDevices())
        {
            const auto* unit = built.getUnit (*device);
            auto* presets = unit != nullptr ? unit->loadedPresets.get() : nullptr;

            if (presets == nullptr)
            {
                ADD_FAILURE() << "no presets were loaded into the unit of " << device->XgetName();
                continue;
            }

            presets->XgenerateAllHashes();

            for (int index = 0; index < presets->getPresetCount(); ++index)
            {
                int size = 0;

                if (presets->XhasPreset ((juce::uint16) index))
                    if (const auto* record = presets->XgetFilledPresetBuffer ((juce::uint16) index, size))
                        out.write (record, (size_t) size);
            }
        }

        return out.getMemoryBlock();
    }

    /** The design each unit was loaded with, device after device. */
    juce::MemoryBlock sentDesigns (XRackProjectBuilder& built)
    {
        juce::MemoryBlock designs;

        for (auto* device : built.getDevices())
        {
            const auto* unit = built.getUnit (*device);

            if (unit == nullptr || unit->loadedDesign == nullptr)
            {
                ADD_FAILURE() << "no design was loaded into the unit of " << device->XgetName();
            }
            else
                designs.append (unit->loadedDesign->getData().getData(), unit->loadedDesign->getData().getSize());
        }

        return designs;
    }

    /** Compares with the pinned file; on a difference writes what was made beside the test run, for a look. */
    void expectPinned (const juce::MemoryBlock& made, const juce::String& name)
    {
        juce::MemoryBlock pinned;
        const bool read = fixtures.getChildFile (name).loadFileAsData (pinned);

        if (read && pinned == made)
            return;

        const auto actual = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".made");
        actual.replaceWithData (made.getData(), made.getSize());

        size_t first = 0;

        while (first < juce::jmin (pinned.getSize(), made.getSize()) && pinned[first] == made[first])
            ++first;

        ADD_FAILURE() << name << (read ? "" : " could not be read") << ": pinned " << pinned.getSize()
                      << " bytes, made " << made.getSize() << ", first difference at byte " << first
                      << "; what was made is in " << actual.getFullPathName();
    }
}

TEST (PinnedPresetBytes, TheRecordsAndDesignsSentAndTheProjectSavedStayAsPinned)
{
    XScopedShippedDefinitions definitions;
    XFakeTextLookup texts;
    XFakeMessageBoxPresenter boxes;
    XFakeDiscoveredDeviceRegistry registry;
    XTemporaryFolder folder;
    ASSERT_TRUE (definitions.isLoaded());

    XRackProjectBuilder built (2, 5, 3);
    ASSERT_EQ (built.getDevices().size(), 2);
    varyPresets (built);

    juce::String message;
    ASSERT_TRUE (built.compileAll (registry, message)) << message;
    ASSERT_TRUE (built.pushAll (message)) << message;
    expectPinned (sentPresetRecords (built), "PinnedPresets.bin");
    expectPinned (sentDesigns (built), "PinnedDesigns.xml");

    const auto saved = folder.getFolder().getChildFile ("Pinned.pjxml");
    ASSERT_TRUE (built.project->XsaveProjectXML (saved));
    juce::MemoryBlock file;
    ASSERT_TRUE (saved.loadFileAsData (file));
    expectPinned (file, "PinnedPresets.pjxml");
}
