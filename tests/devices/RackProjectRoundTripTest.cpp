/*
 * Each test constructs a ShippedFixture first, so that the definitions, texts, message boxes and
 * registry are there before a project is made and are still there when it is destroyed. One test
 * compiles a project, saves it, loads that file into a second project and saves again, then
 * compares the two texts. Another listens to the error log during a compile. The last makes two
 * devices by opposite orders of calls and compares the card modules found in their schematics.
 */
#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XRackProjectBuilder.h"
#include "XScopedShippedDefinitions.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "foundation/XLog.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include <gtest/gtest.h>

/*
    A project built as a user builds one from the shipped definitions: saved,
    loaded and saved again, and compiled.
*/
namespace
{
    // Members are constructed from top to bottom and destroyed the other way, so the definitions
    // precede and outlive everything else here.
    struct ShippedFixture
    {
        XScopedShippedDefinitions definitions;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        XFakeDiscoveredDeviceRegistry registry;
        XTemporaryFolder folder;

        // A failed save marks the test as failed but does not end it, because a fatal ASSERT
        // cannot stand in a function that returns a value.
        juce::String saveToText (XProjectContainer& project, const juce::String& name) const
        {
            const auto file = folder.getFolder().getChildFile (name);
            EXPECT_TRUE (project.XsaveProjectXML (file)) << name;
            return file.loadFileAsString();
        }
    };

    /** The card modules of the schematic by their definition, with their point counts. */
    juce::StringArray cardModules (XSchematicContainer& schematic)
    {
        juce::StringArray cards;
        int index = 0;

        // The loop never changes index itself; XgetNextChild moves it on.
        while (auto* child = schematic.XgetNextChild (index))
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
                cards.add (card->XgetModuleDefinitionName() + " in " + juce::String (card->getInputCount())
                           + " out " + juce::String (card->getOutputCount()));

        // Sorted so that a comparison of two lists does not depend on the order of the schematics'
        // children.
        cards.sort (false);
        return cards;
    }
}

TEST (RackProjectRoundTrip, TheFirstReloadSavesTheSameFile)
{
    ShippedFixture fixture;
    ASSERT_TRUE (fixture.definitions.isLoaded());

    XRackProjectBuilder built (2, 6, 3);
    ASSERT_EQ (built.getDevices().size(), 2);

    // As a user goes: compile, then save.
    juce::String message;
    // The first file comes from a compiled project, the second from one that was just loaded, so
    // compile results that a load fails to restore show as differences.
    ASSERT_TRUE (built.compileAll (fixture.registry, message)) << message;
    const auto first = fixture.saveToText (*built.project, "First.pjxml");

    auto reloaded = XRackProjectBuilder::makeProject();
    ASSERT_TRUE (reloaded->XloadProjectXML (fixture.folder.getFolder().getChildFile ("First.pjxml")));
    const auto second = fixture.saveToText (*reloaded, "Second.pjxml");

    // Compared line by line, so that a failure names what changed.
    juce::StringArray a, b;
    a.addLines (first);
    b.addLines (second);
    EXPECT_EQ (a.size(), b.size());

    // Stops at the shorter text and after ten reports, so that one shifted line does not flood the
    // output.
    for (int i = 0, reported = 0; i < juce::jmin (a.size(), b.size()) && reported < 10; ++i)
        if (a[i] != b[i])
        {
            ADD_FAILURE() << "line " << i << "\n  first:  " << a[i].substring (0, 600) << "\n  second: " << b[i].substring (0, 600);
            ++reported;
        }
}

TEST (RackProjectRoundTrip, ASoundProjectCompilesWithoutAnErrorLine)
{
    ShippedFixture fixture;
    XRackProjectBuilder built (2, 8, 4);

    // Made after the builder, so what is logged while the project is built does not count.
    XLogCapture log (XUtility::XlogError);
    juce::String message;
    EXPECT_TRUE (built.compileAll (fixture.registry, message)) << message;
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

TEST (RackProjectRoundTrip, ANewDeviceHasItsNetworkBlocksWhicheverComesFirstDesignOrPoints)
{
    ShippedFixture fixture;
    auto project = XRackProjectBuilder::makeProject();
    ASSERT_NE (project, nullptr);

    const auto makeDevice = [&] (bool designFirst)
    {
        auto created = XBaseObject::XcreateObject (XRackProjectBuilder::rackDSPTypeID, project.get(), nullptr);
        auto* device = dynamic_cast<XDravikDSPDevice*> (created.get());
        EXPECT_NE (device, nullptr);

        if (designFirst)
        {
            EXPECT_NE (device->XcreateDefaultChild(), nullptr);
            device->XreConstructIOPointsFromDefinition();
        }
        else
        {
            device->XreConstructIOPointsFromDefinition();
            EXPECT_NE (device->XcreateDefaultChild(), nullptr);
        }

        project->XaddChild (std::move (created));
        return device;
    };

    auto* pointsFirst = makeDevice (false);
    auto* designFirst = makeDevice (true);
    ASSERT_TRUE (pointsFirst != nullptr && designFirst != nullptr);

    const auto expected = cardModules (*pointsFirst->getFirstSchematic());
    // Without this check two schematics that both lack card modules would compare equal and pass.
    EXPECT_TRUE (expected.joinIntoString (",").contains ("NLCrdIn0")) << expected.joinIntoString ("\n");
    EXPECT_EQ (cardModules (*designFirst->getFirstSchematic()).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}
