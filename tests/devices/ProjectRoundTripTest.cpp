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

    const auto first = scratch.getFolder().getChildFile ("First.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (first));

    auto loaded = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_NE (loaded, nullptr);
    ASSERT_TRUE (loaded->XloadProjectXML (first));

    const auto second = scratch.getFolder().getChildFile ("Second.pjxml");
    ASSERT_TRUE (loaded->XsaveProjectXML (second));

    const auto before = first.loadFileAsString();
    const auto after = second.loadFileAsString();
    EXPECT_TRUE (before.contains ("DEVICE_IO_CARD") || before.contains ("CARD_NAME_0")) << "the cards were not saved";
    EXPECT_TRUE (before.contains ("Rack &lt;A&gt;")) << "the names were not encoded";
    EXPECT_EQ (before, after) << "first difference at byte "
                              << [&] { int i = 0; while (i < before.length() && before[i] == after[i]) ++i; return i; }();
}
