#include "XComponentTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XScopedShippedDefinitions.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "model/XIO.h"
#include "model/XModuleConnectivityComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    constexpr int projectTypeID = 130001;
    constexpr int rackDSPTypeID = 701001;     // the shipped 1U rack DSP device, four card slots
    constexpr int analogInCard = 600100, analogOutCard = 600101;
    constexpr int moduleTypeIDs[] = { 1, 14, 42 };  // PEQ, compressor, trim

    /** A rack DSP device of the shipped definitions with two slot cards and a
        chain of two-channel modules in its schematic, one of them retuned. */
    bool addRackDevice (XProjectContainer& project, const juce::String& name)
    {
        auto device = createObjectAs<XDravikDSPDevice> (rackDSPTypeID, &project);
        auto* schematic = device != nullptr ? dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild()) : nullptr;

        if (schematic == nullptr)
            return false;

        device->XsetName (name);
        device->XsetSlotCardByID (0, analogInCard);
        device->XsetSlotCardByID (1, analogOutCard);
        XModuleConnectivityComponent* previous = nullptr;

        for (int m = 0; m < 6; ++m)
        {
            auto module = createObjectAs<XModuleConnectivityComponent> (moduleTypeIDs[m % 3], schematic);

            if (module == nullptr)
                return false;

            module->setPosition (200 + m * 150, 300);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
            auto* placed = module.get();
            schematic->XaddChild (std::move (module));

            if (previous != nullptr)
                for (int c = 0; c < 2; ++c)
                    if (previous->XgetOutputPoint (c)->XcreateNewOutputLink (previous->XgetComponentID(), c,
                                                                             placed->XgetComponentID(), c) == nullptr)
                        return false;

            previous = placed;
        }

        device->XreConstructIOPointsFromDefinition();
        project.XaddChild (std::move (device));
        return true;
    }
}

namespace
{
    /** Saves the project to a file of the folder and answers the file's text; empty when the save fails. */
    juce::String saveTo (XProjectContainer& project, const XTemporaryFolder& folder, const juce::String& name)
    {
        const auto file = folder.getFolder().getChildFile (name);
        return project.XsaveProjectXML (file) ? file.loadFileAsString() : juce::String();
    }

    /** The project loaded from the text, saved again; empty when either fails. */
    juce::String loadAndSave (const juce::String& text, const XTemporaryFolder& folder, const juce::String& name)
    {
        const auto file = folder.writeFile (name + ".loaded", text);
        auto loaded = createObjectAs<XProjectContainer> (projectTypeID);
        return loaded != nullptr && loaded->XloadProjectXML (file) ? saveTo (*loaded, folder, name) : juce::String();
    }

    /** Where the two texts first differ, with some text of each from a little before there. */
    std::string firstDifference (const juce::String& a, const juce::String& b)
    {
        int i = 0;

        while (i < a.length() && a[i] == b[i])
            ++i;

        return "first difference at " + std::to_string (i) + ":\n" + a.substring (i - 80, i + 80).toStdString()
             + "\n----\n" + b.substring (i - 80, i + 80).toStdString();
    }
}

TEST (ProjectRoundTrip, AProjectLoadedFromItsFileSavesTheSameBytes)
{
    XScopedShippedDefinitions definitions;
    XFakeMessageBoxPresenter boxes;
    XTemporaryFolder scratch;
    ASSERT_TRUE (definitions.isLoaded());

    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (project, nullptr);
    project->XsetName ("Hall & foyer");
    ASSERT_TRUE (addRackDevice (*project, "Rack <A>"));
    ASSERT_TRUE (addRackDevice (*project, "Rack \"B\""));

    const auto built = saveTo (*project, scratch, "Built.pjxml");
    ASSERT_TRUE (built.contains ("CARD_NAME_1=\"ANALOG_OUT_4\"")) << "the cards were not saved";
    ASSERT_TRUE (built.contains ("Rack &lt;A&gt;")) << "the names were not encoded";

    // The file of a loaded project is the fixture: loaded and saved again, it
    // must give the same bytes.
    const auto once = loadAndSave (built, scratch, "Once.pjxml");
    const auto twice = loadAndSave (once, scratch, "Twice.pjxml");
    ASSERT_TRUE (once.isNotEmpty() && twice.isNotEmpty());
    EXPECT_TRUE (once.contains ("CARD_NAME_1=\"ANALOG_OUT_4\"") && once.contains ("Rack &lt;A&gt;"))
        << "the load lost the cards or the names";
    EXPECT_TRUE (once == twice) << firstDifference (once, twice);
}

TEST (ProjectRoundTrip, ManyDevicesAreWrittenInTheirOrderAndAllLoseTheirChangesWithTheSave)
{
    XScopedShippedDefinitions definitions;
    XFakeMessageBoxPresenter boxes;
    XTemporaryFolder scratch;
    ASSERT_TRUE (definitions.isLoaded());

    // More devices than a machine has cores, so that several threads make
    // them and they finish out of order.
    constexpr int deviceCount = 24;
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (project, nullptr);

    for (int d = 0; d < deviceCount; ++d)
        ASSERT_TRUE (addRackDevice (*project, "Rack " + juce::String (d + 1)));

    project->XsetModifiedState (true);
    const auto saved = saveTo (*project, scratch, "Many.pjxml");
    ASSERT_TRUE (saved.isNotEmpty());

    // The devices' elements, one after the other, as each writes itself alone.
    juce::MemoryOutputStream expected;
    std::vector<XComponent*> components;
    int index = 0;

    while (auto* child = project->XgetNextChild (index))
    {
        ASSERT_TRUE (child->XsaveXML (expected, true, false, false));

        if (auto* device = dynamic_cast<XDravikDSPDevice*> (child))
        {
            components.push_back (device);
            int inner = 0;

            while (auto* deviceChild = device->XgetNextChild (inner))
            {
                auto* schematic = dynamic_cast<XSchematicContainer*> (deviceChild);

                if (schematic == nullptr)
                    continue;

                components.push_back (schematic);
                int moduleIndex = 0;

                while (auto* module = schematic->XgetNextChild (moduleIndex))
                    if (auto* component = dynamic_cast<XComponent*> (module))
                        components.push_back (component);
            }
        }
    }

    // Each device, its schematic and at least the six modules of its chain.
    ASSERT_GE (components.size(), (size_t) deviceCount * (1 + 1 + 6)) << "the fixture lost a device or module";
    EXPECT_TRUE (saved.contains (expected.toString())) << "the devices' elements are not there whole and in order";
    EXPECT_LT (saved.indexOf ("\"Rack 2\""), saved.indexOf ("\"Rack 24\""));

    for (size_t i = 0; i < components.size(); ++i)
        EXPECT_FALSE (components[i]->XisModified()) << "component " << i << " of the walk";

    EXPECT_FALSE (project->XisModified());
}
