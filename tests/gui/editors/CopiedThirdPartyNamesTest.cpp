// Every way a user copies a module's published third-party control names leaves each unit,
// at the next Load, a list that holds every name once, with the device's register of names in
// step; and an undo puts back the names there were.

#include "ProjectViewFixture.h"
#include "XFakeDiscoveredDevice.h"
#include "XLogCapture.h"
#include "XRackProjectBuilder.h"
#include "XTemporaryFolder.h"

#include "compile/XSchematicContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XParameterDefinition.h"
#include "schematic/XDSPModuleComponent.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
    constexpr int rack2U = 701008, equaliser = 1, compressor = 14;

    /** Each device's uploaded names, by device name, sorted. */
    using Uploads = std::map<juce::String, juce::StringArray>;

    juce::StringArray sorted (juce::StringArray names)
    {
        names.sortNatural();
        return names;
    }

    /** The record names of a rack unit's third-party control data: a 16-bit count, then
        128-byte records that start with the name in 33 zero-padded bytes. */
    juce::StringArray recordNames (const XDSPTavrin3rdPartyControlConfig& data)
    {
        const auto* bytes = data.getBuffer();
        const int count = (bytes[0] << 8) | bytes[1];
        juce::StringArray names;

        for (int i = 0; i < count; ++i)
        {
            const auto* name = reinterpret_cast<const char*> (bytes + 2 + 128 * i);
            int length = 0;

            while (length < 33 && name[length] != 0)
                ++length;

            names.add (juce::String::fromUTF8 (name, length));
        }

        return names;
    }

    juce::String describe (const Uploads& uploads)
    {
        juce::String text;

        for (const auto& [device, names] : uploads)
            text << device << ": {" << names.joinIntoString (", ") << "} ";

        return text;
    }

    /** Two rack devices on the system view: "Stage Rack", whose compressor "Comp"
        publishes nothing and whose equaliser "PEQ", placed after it, publishes two
        parameters as "PeqGain" and "PeqFreq", and "Hall Rack", whose equaliser publishes
        one as "PeqGain". Each device is loaded into a unit of its own. */
    class CopiedThirdPartyNames : public ProjectViewFixture
    {
    protected:
        ~CopiedThirdPartyNames() override
        {
            closeProject();
        }

        void buildInstallation()
        {
            closeProject();
            project = createObjectAs<XProjectContainer> (130001);
            root = std::make_unique<XEditorPanel> (nullptr);
            host.addAndMakeVisible (*root);
            root->setBounds (0, 0, 1000, 700);

            stage = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 60, 60);
            hall = addDevice<XDravikDSPDevice> (rack2U, "Hall Rack", 300, 60);
            ASSERT_TRUE (stage != nullptr && hall != nullptr);

            comp = place (*stage, compressor, "Comp", 300);
            peq = place (*stage, equaliser, "PEQ", 100);
            hallPeq = place (*hall, equaliser, "Hall PEQ", 100);
            ASSERT_TRUE (peq != nullptr && comp != nullptr && hallPeq != nullptr);

            publish (*stage, *peq, 0, "PeqGain");
            publish (*stage, *peq, 1, "PeqFreq");
            publish (*hall, *hallPeq, 0, "PeqGain");

            // What the installation was built with is not the user's to undo.
            for (auto* device : { stage, hall })
                device->getFirstSchematic()->XclearUndoBuffer();

            project->XclearUndoBuffer();
            openProject();
        }

        /** The project and its panels go: its devices before the units they are mapped to. */
        void closeProject()
        {
            root.reset();
            project.reset();
        }

        XDSPModuleComponent* place (XDravikDSPDevice& device, int typeID, const juce::String& name, int x)
        {
            auto* schematic = device.getFirstSchematic();
            auto created = XBaseObject::XcreateObject (typeID, schematic);
            auto* module = dynamic_cast<XDSPModuleComponent*> (created.get());

            if (module == nullptr)
                return nullptr;

            module->XsetName (name);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
            module->setPosition (x, 300);
            schematic->XaddChild (std::move (created));
            return module;
        }

        /** The key of the module's n-th parameter that has a DSP parameter definition. */
        static int parameterKey (const XDSPModuleComponent& module, int n)
        {
            auto* definition = module.getDSPModuleDefinition();

            for (int p = 0, found = 0; definition != nullptr && p < 256; ++p)
                if (auto* parameter = dynamic_cast<XDSPParameterDefinition*> (definition->xfindParameterDefinitionByIndex (p)))
                    if (found++ == n)
                        return (parameter->XgetModuleType() << 24) | p;

            ADD_FAILURE() << "the module has no parameter " << n;
            return 0;
        }

        /** Publishes (or renames) the module's n-th parameter, as the control's name dialog does. */
        void publish (XDravikDSPDevice& device, XDSPModuleComponent& module, int n, const juce::String& name)
        {
            EXPECT_TRUE (project->XaddModulePreset (parameterKey (module, n), device.XDravikDevice::XgetComponentID(),
                                                    module.XgetComponentID(), name))
                << name;
        }

        /** The device's design panel, opened by a double click on its block when it is not open yet. */
        XBaseEditor& designOf (XDravikDSPDevice& device)
        {
            const auto id = device.XDravikDevice::XgetComponentID();

            if (root->getChildEditorPanel (id) == nullptr)
                if (auto* block = shownObjectOf<juce::Component> (*root, &device))
                    doubleClick (*block);

            auto* panel = root->getChildEditorPanel (id);

            if (panel != nullptr && panel->XgetEditor() != nullptr)
                return *panel->XgetEditor();

            ADD_FAILURE() << device.XgetName() << ": its design did not open";
            return projectEditor();
        }

        XBaseEditor& projectEditor()            { return *root->XgetEditor(); }

        /** A click on the model's canvas object in the editor, which selects it alone. */
        static void select (XBaseEditor& editor, const XComponent& model)
        {
            for (auto* object : editor.getCanvasChildren())
                if (object->XgetDataModel() == &model)
                    click (*object);
        }

        static void pressCtrl (XBaseEditor& editor, int key)
        {
            editor.keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
        }

        juce::Array<XDravikDSPDevice*> rackDevices() const
        {
            juce::Array<XDravikDSPDevice*> devices;
            int index = 0;

            while (auto* child = project->XgetNextChild (index))
                if (auto* device = dynamic_cast<XDravikDSPDevice*> (child))
                    devices.add (device);

            return devices;
        }

        /** Compiles every rack device and loads it into its own unit (made on first use);
            what each unit then holds, by device name. */
        Uploads loadEveryDevice()
        {
            Uploads uploads;

            for (auto* device : rackDevices())
            {
                const auto id = device->XDravikDevice::XgetComponentID();
                const auto key = 0x0a0b0c000000ull + id;
                auto& unit = units[key];

                if (unit == nullptr)
                {
                    unit = std::make_unique<XRackProjectBuilder::Unit> (key);
                    registry.add (*unit);
                }

                if (device->getMappedDeviceKey() != key)
                    device->XmapPhysicalDevice (key);

                DeviceRemapTables tables;
                tables.dspDeviceKeys[id] = key;
                bool mapped = false;
                juce::String name, message;
                juce::uint8 online = 0;
                int sync = 0, code = 0;
                juce::Array<DiscoveredDevice*> pushed;
                unit->loadedThirdPartyData = nullptr;

                if (! device->XcompileDevice (tables, mapped, name, online, sync, message, code)
                    || ! device->XpushProjectToPhysicalDevice (pushed, true, true, message)
                    || unit->loadedThirdPartyData == nullptr)
                {
                    ADD_FAILURE() << device->XgetName() << " did not load: " << message << errors.getMessages().joinIntoString ("\n");
                    continue;
                }

                uploads[device->XgetName()] = sorted (recordNames (*unit->loadedThirdPartyData));
            }

            return uploads;
        }

        /** Every unit holds each name once, and its device's register of names knows
            exactly these: each is taken, and the count is theirs. */
        void expectUniqueAndInStep (const Uploads& uploads, const juce::String& when)
        {
            for (auto* device : rackDevices())
            {
                const auto& names = uploads.at (device->XgetName());
                juce::StringArray distinct;

                for (const auto& name : names)
                    distinct.addIfNotAlreadyThere (name, true);

                EXPECT_EQ (distinct.size(), names.size()) << when << ": " << device->XgetName() << " uploads a name twice: "
                                                          << names.joinIntoString (", ");
                EXPECT_EQ (device->XgetModule3rdPartyControlCount(), names.size()) << when << ": " << device->XgetName();

                for (const auto& name : names)
                    EXPECT_FALSE (device->XisModule3rdPartyControlNameFree (name))
                        << when << ": " << device->XgetName() << " would publish \"" << name << "\" again";
            }
        }

        XLogCapture errors { 1 };
        XFakeDiscoveredDeviceRegistry registry;
        std::map<juce::uint64, std::unique_ptr<XRackProjectBuilder::Unit>> units;
        XTemporaryFolder folder;
        XDravikDSPDevice* stage = nullptr;
        XDravikDSPDevice* hall = nullptr;
        XDSPModuleComponent* peq = nullptr;
        XDSPModuleComponent* comp = nullptr;
        XDSPModuleComponent* hallPeq = nullptr;
    };
}

//==============================================================================
TEST_F (CopiedThirdPartyNames, EveryCopyUploadsEachNameOnceAndAnUndoPutsBackTheNamesThereWere)
{
    const juce::StringArray stageNames { "PeqFreq", "PeqGain" }, hallNames { "PeqGain" };

    struct Case
    {
        const char* name;

        /** Copies as the user does; the editor whose Ctrl+Z then takes the step back, or
            null for a step that cannot be undone. */
        std::function<XBaseEditor* ()> copy;

        Uploads afterCopy;

        /** What the units hold after the undo; empty: what they held before the copy. */
        Uploads afterUndo;
    };

    const Case cases[] {
        { "a module pasted beside itself",
          [this]
          {
              auto& editor = designOf (*stage);
              select (editor, *peq);
              pressCtrl (editor, 'c');
              pressCtrl (editor, 'v');
              return &editor;
          },
          { { "Stage Rack", { "PeqFreq", "PeqFreq-1", "PeqGain", "PeqGain-1" } }, { "Hall Rack", hallNames } }, {} },

        { "a module pasted twice beside itself",
          [this]
          {
              auto& editor = designOf (*stage);
              select (editor, *peq);
              pressCtrl (editor, 'c');
              pressCtrl (editor, 'v');
              pressCtrl (editor, 'v');
              return &editor;
          },
          { { "Stage Rack", { "PeqFreq", "PeqFreq-1", "PeqFreq-2", "PeqGain", "PeqGain-1", "PeqGain-2" } },
            { "Hall Rack", hallNames } },
          { { "Stage Rack", { "PeqFreq", "PeqFreq-1", "PeqGain", "PeqGain-1" } }, { "Hall Rack", hallNames } } },

        { "a module pasted into a device that publishes one of its names",
          [this]
          {
              auto& source = designOf (*stage);
              select (source, *peq);
              pressCtrl (source, 'c');
              auto& target = designOf (*hall);
              pressCtrl (target, 'v');
              return &target;
          },
          { { "Stage Rack", stageNames }, { "Hall Rack", { "PeqFreq", "PeqGain", "PeqGain-1" } } }, {} },

        { "a device duplicated",
          [this]
          {
              auto& editor = projectEditor();
              select (editor, *stage);
              pressCtrl (editor, 'c');
              pressCtrl (editor, 'v');
              return &editor;
          },
          { { "Stage Rack", stageNames }, { "Hall Rack", hallNames }, { "Stage Rack-1", stageNames } }, {} },

        { "a device duplicated, then an undo in the copy's design",
          [this]
          {
              auto& editor = projectEditor();
              select (editor, *stage);
              pressCtrl (editor, 'c');
              pressCtrl (editor, 'v');
              auto* copy = rackDevices().getLast();
              return copy != stage && copy != hall ? &designOf (*copy) : nullptr;
          },
          { { "Stage Rack", stageNames }, { "Hall Rack", hallNames }, { "Stage Rack-1", stageNames } },
          { { "Stage Rack", stageNames }, { "Hall Rack", hallNames }, { "Stage Rack-1", stageNames } } },

        { "a design exported and imported into another device",
          [this]
          {
              const auto file = folder.getFolder().getChildFile ("stage.sxml");
              juce::String message;
              EXPECT_TRUE (stage->XexportSchematic (file));
              EXPECT_TRUE (hall->XimportSchematic (file, message)) << message;
              return nullptr;
          },
          { { "Stage Rack", stageNames }, { "Hall Rack", stageNames } }, {} },

        { "a module deleted, then brought back by an undo",
          [this]
          {
              auto& editor = designOf (*stage);
              select (editor, *peq);
              editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
              return &editor;
          },
          { { "Stage Rack", {} }, { "Hall Rack", hallNames } }, {} },

        { "a move undone after the module's name went to another module",
          [this]
          {
              auto& editor = designOf (*stage);
              select (editor, *peq);
              editor.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
              publish (*stage, *peq, 0, "PeqLevel");
              publish (*stage, *comp, 0, "PeqGain");
              return &editor;
          },
          { { "Stage Rack", { "PeqFreq", "PeqGain", "PeqLevel" } }, { "Hall Rack", hallNames } },
          { { "Stage Rack", { "PeqFreq", "PeqGain", "PeqLevel" } }, { "Hall Rack", hallNames } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        buildInstallation();
        ASSERT_FALSE (HasFatalFailure());

        const auto before = loadEveryDevice();
        ASSERT_EQ (describe (before), describe ({ { "Stage Rack", stageNames }, { "Hall Rack", hallNames } }));

        auto* undoIn = c.copy();
        const auto afterCopy = loadEveryDevice();
        EXPECT_EQ (describe (afterCopy), describe (c.afterCopy));
        expectUniqueAndInStep (afterCopy, "after the copy");

        if (undoIn == nullptr)
            continue;

        pressCtrl (*undoIn, 'z');
        const auto afterUndo = loadEveryDevice();
        EXPECT_EQ (describe (afterUndo), describe (c.afterUndo.empty() ? before : c.afterUndo));
        expectUniqueAndInStep (afterUndo, "after the undo");
    }
}
