// A processor designed offline from the shipped device library is mapped from
// the project view onto a discovered processor of its model, the way a user
// does once the device has appeared on the network.

#include "XFakeCanvasEditor.h"
#include "XFakeDiscoveredDevice.h"
#include "XPopupMenuItems.h"
#include "XProjectViewClasses.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"

#include "containers/XProjectContainer.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/XConnectivityComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Type ID from which the object factory makes the project container that owns the devices of a
    // test.
    constexpr int projectTypeID = 130001;
    // Item ID of the first entry in the mapping submenu. The entry chosen is told by its distance
    // from this number.
    constexpr int firstCandidateItem = 1000001;
    const juce::String mapMenuTitle ("Map Physical Device ...");

    // Each test gets a fresh project, registry and editor. The members are built in the order they
    // are declared, and the project is made by type ID through the object factory, so the class
    // registration, the definitions and the text tables stand before it.
    class ShippedDeviceMapping : public ::testing::Test
    {
    protected:
        ShippedDeviceMapping()  { XGUIStyle::XbuildSharedResources(); }
        ~ShippedDeviceMapping() override
        {
            // The blocks show devices that the project owns, so they go first. The shared style is
            // released only when no block is left that could use it.
            blocks.clear();
            project.reset();
            XGUIStyle::XreleaseSharedResources();
        }

        /** A device of the library entry, as a drop on the project view makes it. */
        XBaseDevice* addDevice (int typeID, const juce::String& name)
        {
            // Yields no device, and so a null result, when the factory has nothing for the type ID
            // or makes something other than a device.
            auto created = XBaseObject::XcreateObject (typeID, project.get());
            auto* device = dynamic_cast<XBaseDevice*> (created.get());

            if (device == nullptr)
                return nullptr;

            // The name and the I/O points are set while the object is still held here, so the
            // project receives a complete child.
            if (auto* connectivity = dynamic_cast<XConnectivityComponent*> (created.get()))
            {
                connectivity->XsetName (name);
                connectivity->XreConstructIOPointsFromDefinition();
            }

            // Ownership passes to the project. The raw pointer taken above stays valid for as long
            // as the project keeps the child.
            project->XaddChild (std::move (created));
            return device;
        }

        /** The device's block on the project view. */
        XDeviceGUIComponent& blockOf (XBaseDevice& device)
        {
            auto* model = dynamic_cast<XBaseObject*> (&device);
            // The block class is chosen from the model's type ID, so a processor gets the block of
            // its own family with that family's mapping menu.
            auto block = model->xcreateGUIComponentFromTypeID<XDeviceGUIComponent> (&editor);
            EXPECT_NE (block, nullptr);
            block->XobjectInitialize();
            return *blocks.add (block.release());
        }

        /** A discovered device reporting the model, online. */
        XFakeDiscoveredDevice& discover (juce::uint64 key, const juce::String& name, const juce::String& model)
        {
            auto& physical = *discovered.add (new XFakeDiscoveredDevice (key));
            physical.name = name;
            physical.modelName = model;
            physical.proxyOnline = 1;
            // Only the low byte of the key goes into the address: key 701001 is 0xAB249, so the
            // address ends in 49.
            physical.mac = std::array<juce::uint8, 6> { 0x00, 0x1D, 0xC1, 0x00, 0x00, (juce::uint8) key };
            registry.add (physical);
            return physical;
        }

        // Declared first because the initialiser of the project below already needs the registered
        // classes.
        bool registered = XregisterProjectViewClassesOnce();
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedShippedDefinitions definitions;
        XScopedTextTables texts;
        XFakeDiscoveredDeviceRegistry registry;
        juce::OwnedArray<XFakeDiscoveredDevice> discovered;
        std::unique_ptr<XProjectContainer> project { dynamic_cast<XProjectContainer*> (XBaseObject::XcreateObject (projectTypeID).release()) };
        XFakeCanvasEditor editor;
        juce::OwnedArray<XDeviceGUIComponent> blocks;
    };
}

TEST_F (ShippedDeviceMapping, EveryProcessorOffersTheDiscoveredDevicesOfItsModelAndMapsTheChosenOne)
{
    ASSERT_TRUE (definitions.isLoaded());
    ASSERT_NE (project, nullptr);

    // Pairs a library entry with the model name that a discovered device must report to be offered
    // for it.
    struct Case { int typeID; const char* model; };
    const Case cases[] = { { 701001, "DRAVIK_1U" }, { 701008, "DRAVIK_2U" },
                           { 700000, "HALVORAN_0808" }, { 700003, "HALVORAN_1616_N" } };

    // A processor of another model is on the network too; it is never offered.
    discover (0x10, "Other", "HALVORAN_1616");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        auto* design = addDevice (c.typeID, "Design");
        ASSERT_NE (design, nullptr);
        EXPECT_TRUE (design->XhasConfigMap());

        // The type ID serves as the device key, which keeps the keys of the four passes apart and
        // clear of 0x10.
        auto& found = discover ((juce::uint64) c.typeID, "Found", c.model);
        auto& block = blockOf (*design);

        juce::PopupMenu menu;
        block.XbuildPopupMenu (menu);
        // Comparing the whole submenu proves two things at once: the matching device is listed
        // first, and the device of the other model is left out.
        EXPECT_EQ (XsubmenuItems (menu, mapMenuTitle),
                   juce::StringArray (juce::String (firstCandidateItem) + " Found <00-1D-C1-00-00-"
                                      + juce::String::toHexString ((int) (juce::uint8) c.typeID).paddedLeft ('0', 2).toUpperCase() + ">"));

        block.XperformPopupAction (firstCandidateItem);
        // The mapping is checked both as the stored key and as the device found through it, which
        // must be the very object registered above.
        EXPECT_EQ (design->getMappedDeviceKey(), found.XgetDeviceKey());
        EXPECT_EQ (design->getMappedPhysicalDevice(), &found);

        // Leaves only the device of the other model on the network for the next pass. The object
        // itself lives on in its array, as the design stays mapped to it.
        registry.remove (found.XgetDeviceKey());
    }
}

TEST_F (ShippedDeviceMapping, EveryDeviceFoundOnTheNetworkByItsModelCanBeMapped)
{
    ASSERT_TRUE (definitions.isLoaded());

    for (int typeID : { 700000, 700001, 700002, 700003, 701001, 701008, 701003, 701013, 701021,
                        700104, 700100, 700110, 700111, 700070 })
    {
        // No discovered device is needed here: the test asks only whether the library entry
        // carries what mapping by model relies on, a config map and a model name.
        auto* device = addDevice (typeID, "Device");
        ASSERT_NE (device, nullptr) << typeID;
        EXPECT_TRUE (device->XhasConfigMap()) << typeID;
        EXPECT_TRUE (device->XgetPhysicalModel().isNotEmpty()) << typeID;
    }
}
