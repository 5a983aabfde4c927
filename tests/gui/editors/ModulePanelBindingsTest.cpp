// Every panel drawn from a module layout, opened from a compiled design as a user opens it,
// works on the values the design holds: each control addresses a parameter the compiled
// netlist carries, and in design mode shows the design's value there.

#include "ProjectViewFixture.h"
#include "XFakeDiscoveredDevice.h"
#include "XFakeRackStore.h"
#include "XRackProjectBuilder.h"
#include "XTemporaryFolder.h"
#include "../../devices/XHalvoranDSPTestObjects.h"

#include "compile/XSchematicContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "controllogic/XControlSchematicContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "devices/XHalvoranDSPDevice.h"
#include "devices/XHalvoranSMDevice.h"
#include "foundation/XEmbeddedResources.h"
#include "gui/editors/DevicePageRequest.h"
#include "gui/editors/ModuleExpansion.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "panels/XControlBaseComponent.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"
#include "schematic/XModulePreset.h"

#include <map>
#include <set>

namespace
{
    constexpr int rack2U = 701008, compact0808 = 700000;
    constexpr juce::uint64 unitKey = 0x0a0b0c0d0e01ull;
    constexpr int binaryValueType = 4, textValueType = 3, onOffValueType = 1;

    /** The definitions of a module library document that a design can hold and that have a
        panel of their own, by identifier; with a processor named, only those it runs. */
    std::map<int, juce::String> placeableModulesWithLayouts (const char* documentResource, const juce::String& processor = {})
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (documentResource, size);
        const auto document = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
        std::map<int, juce::String> modules;

        if (document == nullptr || document->getChildByName ("LIBRARY") == nullptr)
            return modules;

        for (auto* definition : document->getChildByName ("LIBRARY")->getChildIterator())
        {
            const auto name = definition->getStringAttribute ("NAME");
            const auto supported = definition->getStringAttribute ("SUPPORTED_PROCESSOR");
            std::int32_t layoutSize = 0;

            if (definition->getStringAttribute ("HIDDEN") == "TRUE" || definition->getStringAttribute ("OBSOLETE") == "TRUE"
                || (processor.isNotEmpty() && supported.isNotEmpty() && ! supported.contains ("(" + processor + ")"))
                || XEmbeddedResources::XgetNamedResource (("Tavrin_" + name + "_xml").toRawUTF8(), layoutSize) == nullptr)
                continue;

            modules[definition->getIntAttribute ("ID")] = name;
        }

        return modules;
    }

    /** The key a module keeps a value under: MT, C, A and P, a byte each. */
    juce::uint32 moduleKeyOf (const XDSPParameterID& identifier)
    {
        return ((juce::uint32) identifier.XgetModType() << 24) | ((juce::uint32) identifier.XgetChannelID() << 16)
             | ((juce::uint32) identifier.XgetAuxID() << 8) | identifier.XgetParamID();
    }

    /** A value of the parameter other than its default, so that a panel showing defaults
        shows something else than the design. */
    juce::var designValueOf (const XParameterDefinition& parameter)
    {
        const int fallback = (int) parameter.XgetDefaultValue();

        switch (parameter.XgetValueType())
        {
            case onOffValueType:    return fallback != 0 ? 0 : 1;
            case textValueType:     return "Design";
            default:                return fallback != parameter.XgetMaximum() ? parameter.XgetMaximum() : parameter.XgetMinimum();
        }
    }

    /** The target paths of the parameter section of the netlist a rack unit was last loaded with. */
    std::set<juce::String> loadedTargets (const XRackProjectBuilder::Unit& unit)
    {
        std::set<juce::String> targets;

        if (unit.loadedNetlist == nullptr)
            return targets;

        const auto& netlist = *unit.loadedNetlist;
        const XFakeRackStore::Bytes bytes (netlist.getBufferData(), netlist.getBufferData() + netlist.getNetlistSize());
        const auto sectionOffset = netlist.getHeaderAreaSize() + XDSPDravikNetlist::paramSectionOffset;

        for (const auto& [target, value] : XFakeRackStore::readParameterSection (bytes, sectionOffset).values)
            targets.insert (target);

        return targets;
    }

    template <typename Child>
    juce::Array<Child*> childrenOf (const XBaseContainer& container)
    {
        juce::Array<Child*> children;
        int index = 0;

        while (auto* child = container.XgetNextChild (index))
            if (auto* wanted = dynamic_cast<Child*> (child))
                children.add (wanted);

        return children;
    }

    /** A project's design holding every module that has a panel, compiled and loaded into
        its unit, and the panels opened from the design as a user opens them. */
    class ModulePanelBindings : public ProjectViewFixture
    {
    protected:
        /** The project and its panels go: its devices before the units they are mapped to. */
        void closeProject()
        {
            root.reset();
            project.reset();
        }

        /** Says why the compiled netlist does not hold the identifier's value; empty when it does. */
        using NetlistCheck = std::function<juce::String (XDSPTavrinParameterID&)>;

        /** A module of the type in the container: two inputs where it takes a choice, and
            the second of its band counts where it has several, so that its panel shows one
            channel and one band of several. */
        XCompilableComponent* place (int typeID, XBaseContainer& container, int dspType)
        {
            auto created = XBaseObject::XcreateObject (typeID, dynamic_cast<XBaseObject*> (&container));
            auto* module = dynamic_cast<XCompilableComponent*> (created.get());

            if (module == nullptr)
            {
                ADD_FAILURE() << "no module of type " << typeID;
                return nullptr;
            }

            const int index = placed++;
            module->XsetDSPType (dspType);
            module->setPosition (40 + 130 * (index % 12), 300 + 110 * (index / 12));
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);

            if (auto* dsp = dynamic_cast<XDSPModuleComponent*> (module))
                if (auto* definition = dsp->getDSPModuleDefinition(); definition != nullptr && definition->XgetBandCounts().size() > 1)
                    dsp->XsetPropertyValue (XDSPModuleComponent::frequencyCountRow, definition->XgetBandCounts()[1]);

            container.XaddChild (std::move (created));
            return module;
        }

        /** Every value of the modules gets one other than its parameter's default. */
        static void giveDesignValues (const juce::Array<XCompilableComponent*>& modules)
        {
            for (auto* module : modules)
            {
                auto* values = module != nullptr ? module->getCurrentValues() : nullptr;
                auto* definition = module != nullptr ? module->getDSPModuleDefinition() : nullptr;

                if (values == nullptr || definition == nullptr)
                    continue;

                for (const auto& [key, value] : values->getValues())
                    if (auto* parameter = definition->xfindParameterDefinitionByIndex ((int) (key & 0xFF));
                        parameter != nullptr && parameter->XgetValueType() != binaryValueType)
                        module->XsetCurrentValue (key, designValueOf (*parameter));
            }
        }

        /** The mapping tables of a compile of the device, mapped to its unit. */
        static DeviceRemapTables tablesFor (XBaseDevice& device)
        {
            DeviceRemapTables tables;
            tables.dspDeviceKeys[device.XgetComponentID()] = device.getMappedDeviceKey();
            return tables;
        }

        /** Compiles the device and loads the result into its unit; false, with the message, when either fails. */
        static bool compileAndLoad (XBaseDevice& device)
        {
            bool mapped = false;
            juce::String name, message;
            juce::uint8 online = 0;
            int sync = 0, code = 0;
            juce::Array<DiscoveredDevice*> pushed;

            if (device.XcompileDevice (tablesFor (device), mapped, name, online, sync, message, code)
                && device.XpushProjectToPhysicalDevice (pushed, true, true, message))
                return true;

            ADD_FAILURE() << "the design did not compile and load: " << message << " (code " << code << ")";
            return false;
        }

        XEditorPanel* openDesign (XBaseDevice& device)      { return openDesignOf (*dynamic_cast<XComponent*> (&device)); }

        /** The panel a double click on the object opens; null when none opened. */
        static XExpandableControlPanelContainer* openPanelOf (XEditorPanel& panel, const XComponent* object)
        {
            auto* shown = shownObjectOf<juce::Component> (panel, object);

            if (shown == nullptr)
                return nullptr;

            doubleClick (*shown);
            return panel.getControlPanelContainer ((juce::int16) object->XgetComponentID());
        }

        /** Every control of the panel addresses a value the netlist holds and shows the
            design's value of it; the panel's name leads each failure. */
        void expectBoundToTheDesign (const juce::String& panelName, const XExpandableControlPanelContainer& panel,
                                     const NetlistCheck& missingFromNetlist)
        {
            for (auto* control : childrenOf<XControlBaseComponent> (panel))
            {
                const auto* definition = control->getDefinition();
                const auto controlName = panelName + " \"" + (definition != nullptr ? definition->XgetName() : juce::String ("?")) + "\"";
                ASSERT_FALSE (control->getParameterIDs().isEmpty()) << controlName;
                ++checkedControls;

                for (auto* bound : control->getParameterIDs())
                {
                    auto* identifier = dynamic_cast<XDSPTavrinParameterID*> (bound);
                    ASSERT_NE (identifier, nullptr) << controlName;
                    const auto missing = missingFromNetlist (*identifier);
                    EXPECT_TRUE (missing.isEmpty()) << controlName << " targets " << missing << ", which the netlist does not hold";
                }

                auto* module = control->getModule();
                ASSERT_NE (module, nullptr) << controlName << " works on no module";
                ASSERT_EQ (control->XgetDataValueMode(), 0) << controlName << " is not in design mode";

                juce::var designValue;
                EXPECT_TRUE (module->XgetCurrentValue (moduleKeyOf (*control->getParameterIDs().getFirst()), designValue))
                    << controlName << " works on a value its module does not hold";
                EXPECT_EQ (control->XgetDeviceValue().toString(), designValue.toString()) << controlName << " shows another value";
            }
        }

        XFakeDiscoveredDeviceRegistry registry;
        int placed = 0, checkedControls = 0;
    };

    /** A rack's design with every module, its cards whose panels show values, and the
        project's control-logic blocks, which the rack runs. */
    class RackModulePanelBindings : public ModulePanelBindings
    {
    protected:
        using Block = XDravikDSPDeviceGUIComponent;

        RackModulePanelBindings()
        {
            rack = addDevice<XDravikDSPDevice> (rack2U, "Stage Rack", 60, 60);
            schematic = rack != nullptr ? rack->getFirstSchematic() : nullptr;
            controlSchematic = dynamic_cast<XControlSchematicContainer*> (project->getControlSchematic());

            if (schematic == nullptr || controlSchematic == nullptr)
                return;

            rack->setProjectRole (XBaseDevice::controllerRole, true);

            for (const auto& [typeID, name] : placeableModulesWithLayouts ("TavrinDSPComponentConf_xml"))
                modules.add (place (typeID, *schematic, 1));

            for (const auto& [typeID, name] : placeableModulesWithLayouts ("TavrinCTLComponentConf_xml"))
                blocks.add (place (typeID, *controlSchematic, 1));

            for (const auto& [typeID, slot, points] : { std::tuple { 65527, 1, 8 }, std::tuple { 65515, 2, 2 },
                                                        std::tuple { 65513, 3, 2 }, std::tuple { 65522, 4, 4 } })
                schematic->XreplaceCardModuleToSchematic (typeID, slot, points);

            if (cardOfType (65520) == nullptr)
                schematic->XreplaceCardModuleToSchematic (65520, XSchematicContainer::triggerActionSlot, 16);

            registry.add (unit);
            rack->XmapPhysicalDevice (unitKey);
            openProject();
        }

        ~RackModulePanelBindings() override   { closeProject(); }

        XDSPPhysicalIOCardComponent* cardOfType (int typeID) const
        {
            for (auto* card : childrenOf<XDSPPhysicalIOCardComponent> (*schematic))
                if (card->XgetObjectTypeID() == typeID)
                    return card;

            return nullptr;
        }

        /** The project's controller, opened from the device block's menu. */
        XEditorPanel* openController()
        {
            auto* block = shownObjectOf<Block> (*root, rack);

            if (block == nullptr)
                return nullptr;

            block->XperformPopupAction (Block::controllerPageItem);
            return root->getChildEditorPanel ((juce::uint32) DevicePageRequest::controllerEditorID);
        }

        XDravikDSPDevice* rack = nullptr;
        XSchematicContainer* schematic = nullptr;
        XControlSchematicContainer* controlSchematic = nullptr;
        juce::Array<XCompilableComponent*> modules, blocks;
        XRackProjectBuilder::Unit unit { unitKey };
    };

    /** Compact devices whose designs together hold every module their processor runs, a few
        modules each, as a compact processor runs no more. */
    class CompactModulePanelBindings : public ModulePanelBindings
    {
    protected:
        static constexpr int modulesPerDevice = 4;

        /** One device, its design and the unit it is mapped to. */
        struct Design
        {
            XHalvoranDSPDevice* device = nullptr;
            XSchematicContainer* schematic = nullptr;
            juce::Array<XCompilableComponent*> modules;
            std::unique_ptr<XFakeHalvoranDSPDevice> unit;
        };

        CompactModulePanelBindings()
        {
            for (const auto& [typeID, name] : placeableModulesWithLayouts ("TavrinDSPComponentConf_xml", "HALVORAN_DSP"))
            {
                if (designs.empty() || designs.back().modules.size() == modulesPerDevice)
                    if (! addDesign())
                        return;

                designs.back().modules.add (place (typeID, *designs.back().schematic, 0));
            }

            openProject();
        }

        ~CompactModulePanelBindings() override   { closeProject(); }

        bool addDesign()
        {
            const int number = (int) designs.size();
            Design design;
            design.device = addDevice<XHalvoranDSPDevice> (compact0808, "Lobby " + juce::String (number + 1), 60 + 260 * number, 60);
            design.schematic = design.device != nullptr ? childrenOf<XSchematicContainer> (*design.device).getFirst() : nullptr;

            if (design.schematic == nullptr)
            {
                ADD_FAILURE() << "no compact design";
                return false;
            }

            design.unit = std::make_unique<XFakeHalvoranDSPDevice> (unitKey + (juce::uint64) number);
            registry.add (*design.unit);
            design.device->XmapPhysicalDevice (design.unit->XgetDeviceKey());
            placed = 0;
            designs.push_back (std::move (design));
            return true;
        }

        /** A compact parameter as its netlist lists it: module number, MT, C, A and P. */
        static juce::String addressOf (const XDSPParameterID& identifier)
        {
            return juce::String (identifier.XgetComponentID()) + " MT " + juce::String (identifier.XgetModType())
                   + " C " + juce::String (identifier.XgetChannelID()) + " A " + juce::String (identifier.XgetAuxID())
                   + " P " + juce::String (identifier.XgetParamID());
        }

        /** The parameters the netlist last loaded into the unit lists, index by index. */
        static std::set<juce::String> loadedAddresses (const XFakeHalvoranDSPDevice& unit)
        {
            std::set<juce::String> addresses;

            if (unit.commands.empty() || unit.commands.back().netlist == nullptr)
                return addresses;

            for (int index = 0; index < XDSPHalvoranNetlist::maxParameters; ++index)
            {
                XDSPTavrinParameterID listed;

                if (! unit.commands.back().netlist->XobtainParamIDFromIndex (index, listed))
                    break;

                addresses.insert (addressOf (listed));
            }

            return addresses;
        }

        std::vector<Design> designs;
    };

    /** A project saved while the module panels bound every parameter at channel 0: a
        site manager's web page holding the controls of a three-band equaliser's, a
        high-pass filter's and an adder block's panels (the block's by the DSP prefix),
        the equaliser's gain and bypass published to third-party controllers from its
        panel, and the filter's frequency in the site manager's third-party control list. */
    class StoredModulePanelBindings : public ModulePanelBindings
    {
    protected:
        StoredModulePanelBindings()
        {
            if (! project->XloadProjectXML (juce::File (HARBORLINE_EDITORS_FIXTURES_DIR).getChildFile ("ChannelZeroBindings.pjxml")))
                return;

            for (auto* child : childrenOf<XComponent> (*project))
            {
                rack = rack != nullptr ? rack : dynamic_cast<XDravikDSPDevice*> (child);
                siteManager = siteManager != nullptr ? siteManager : dynamic_cast<XHalvoranSMDevice*> (child);
            }

            if (rack == nullptr || siteManager == nullptr)
                return;

            for (auto* module : childrenOf<XDSPModuleComponent> (*rack->getFirstSchematic()))
                if (module->XgetDefinitionName() == "PEQ____0")
                    equaliser = module;

            page = childrenOf<XControlPanelWebContainer> (*siteManager->XgetWebServerContainer()).getFirst();
            thirdPartyList = dynamic_cast<XProjectThirdPartyControlContainer*> (siteManager->XgetThirdPartyControlContainer());
            registry.add (unit);
            rack->XmapPhysicalDevice (unitKey);
            openProject();
        }

        ~StoredModulePanelBindings() override   { closeProject(); }

        /** The target paths of the third-party control records the rack was loaded with. */
        std::set<juce::String> loadedThirdPartyTargets() const
        {
            constexpr int recordStart = 2, recordBytes = 128, targetOffset = 48, targetBytes = 64;
            std::set<juce::String> targets;
            auto* data = unit.loadedThirdPartyData.get();

            for (int record = 0; data != nullptr && record < data->XgetConfigCount(); ++record)
            {
                const auto* target = data->getBuffer() + recordStart + record * recordBytes + targetOffset;
                targets.insert (juce::String::fromUTF8 ((const char*) target, (int) strnlen ((const char*) target, targetBytes)));
            }

            return targets;
        }

        XDravikDSPDevice* rack = nullptr;
        XHalvoranSMDevice* siteManager = nullptr;
        XDSPModuleComponent* equaliser = nullptr;
        XControlPanelWebContainer* page = nullptr;
        XProjectThirdPartyControlContainer* thirdPartyList = nullptr;
        XRackProjectBuilder::Unit unit { unitKey };
    };
}

TEST_F (RackModulePanelBindings, EveryPanelAddressesWhatTheNetlistHoldsAndShowsTheDesignsValues)
{
    ASSERT_NE (controlSchematic, nullptr);
    ASSERT_FALSE (modules.contains (nullptr) || blocks.contains (nullptr));
    juce::Array<XCompilableComponent*> valued (modules);
    valued.addArray (blocks);
    valued.addArray ({ schematic->getCPUModule(), schematic->getHardwareModule(), schematic->getSystemModule() });
    giveDesignValues (valued);
    ASSERT_TRUE (compileAndLoad (*rack));

    const auto targets = loadedTargets (unit);
    ASSERT_FALSE (targets.empty());
    const NetlistCheck missing = [&targets] (XDSPTavrinParameterID& identifier)
    {
        identifier.XgetUniqueKey();
        return targets.count (identifier.getTargetPath()) != 0 ? juce::String() : identifier.getTargetPath();
    };

    auto* design = openDesign (*rack);
    ASSERT_NE (design, nullptr);

    for (auto* module : modules)
    {
        auto* panel = openPanelOf (*design, module);
        ASSERT_NE (panel, nullptr) << module->XgetDefinitionName();
        expectBoundToTheDesign (module->XgetDefinitionName(), *panel, missing);
    }

    for (const int cardType : { 65527, 65515, 65513, 65522, 65520 })
    {
        auto* card = cardOfType (cardType);
        ASSERT_NE (card, nullptr) << cardType;
        auto* panel = openPanelOf (*design, card);
        ASSERT_NE (panel, nullptr) << card->XgetDefinitionName();
        EXPECT_FALSE (childrenOf<XControlBaseComponent> (*panel).isEmpty()) << card->XgetDefinitionName();
        expectBoundToTheDesign (card->XgetDefinitionName(), *panel, missing);
    }

    design->XtitleButtonActionHandler (XTitleBar::deviceResourceButton);
    auto* resources = design->getControlPanelContainer ((juce::int16) schematic->getSystemModule()->XgetComponentID());
    ASSERT_NE (resources, nullptr);
    expectBoundToTheDesign ("DravikDeviceResource", *resources, missing);

    auto* controller = openController();
    ASSERT_NE (controller, nullptr);

    for (auto* block : blocks)
    {
        auto* panel = openPanelOf (*controller, block);
        ASSERT_NE (panel, nullptr) << block->XgetDefinitionName();
        expectBoundToTheDesign (block->XgetDefinitionName(), *panel, missing);
    }

    EXPECT_GT (checkedControls, 300) << "every module's controls, their channel copies among them";
    EXPECT_TRUE (boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown.back().message);
}

TEST_F (RackModulePanelBindings, AGainMarkedPerBandOnTheEqualisersPanelCoversEveryBandTheNetlistHolds)
{
    XCompilableComponent* equaliser = nullptr;

    for (auto* module : modules)
        if (module != nullptr && module->XgetDefinitionName() == "PEQ____0")
            equaliser = module;

    ASSERT_NE (equaliser, nullptr);
    ASSERT_TRUE (compileAndLoad (*rack));
    const auto targets = loadedTargets (unit);

    // The equaliser's panel with its gain marked to address the bands and repeat per band.
    std::int32_t size = 0;
    const auto* data = XEmbeddedResources::XgetNamedResource ("Tavrin_PEQ____0_xml", size);
    const auto layout = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
    auto* panelElement = layout != nullptr ? layout->getChildByName ("EXPANABLE_PANEL") : nullptr;
    ASSERT_NE (panelElement, nullptr);

    for (auto* element : panelElement->getChildIterator())
        if (element->getStringAttribute ("NAME") == "Gain")
            for (const auto* flag : { "USE_AUX", "PER_FREQUENCY" })
                element->setAttribute (flag, "TRUE");

    XExpandableControlPanelContainer panel;
    ASSERT_TRUE (panel.XloadXML (*panelElement));
    ModuleExpansion::of (*equaliser).expand (panel, { equaliser });

    juce::StringArray gains, expected;

    for (auto* control : childrenOf<XControlBaseComponent> (panel))
    {
        auto* identifier = dynamic_cast<XDSPTavrinParameterID*> (control->XgetFirstParameterID());
        ASSERT_NE (identifier, nullptr);

        if (identifier->XgetParamID() == 0)
        {
            identifier->XgetUniqueKey();
            gains.add (identifier->getTargetPath());
        }
    }

    const auto bands = dynamic_cast<XDSPModuleComponent*> (equaliser)->getFrequencyCount();
    ASSERT_GT (bands, 1);

    for (int band = 0; band < bands; ++band)
    {
        expected.add ("/DSP/PEQ____0/" + juce::String (equaliser->XgetComponentID()) + "/0/255/" + juce::String (band) + "/0");
        EXPECT_EQ (targets.count (expected[band]), 1u) << expected[band];
    }

    gains.sort (false);
    EXPECT_EQ (gains, expected);
}

TEST_F (CompactModulePanelBindings, EveryPanelAddressesWhatTheNetlistHoldsAndShowsTheDesignsValues)
{
    ASSERT_GT (designs.size(), 1u);

    for (auto& design : designs)
    {
        SCOPED_TRACE (design.device->XgetName());
        auto* schematic = design.schematic;
        ASSERT_FALSE (design.modules.contains (nullptr));
        juce::Array<XCompilableComponent*> valued (design.modules);
        valued.addArray ({ schematic->getCPUModule(), schematic->getHardwareModule(), schematic->getSystemModule() });
        giveDesignValues (valued);
        ASSERT_TRUE (compileAndLoad (*design.device));

        const auto addresses = loadedAddresses (*design.unit);
        ASSERT_FALSE (addresses.empty());
        const NetlistCheck missing = [&addresses] (XDSPTavrinParameterID& identifier)
        {
            const auto address = addressOf (identifier);
            return addresses.count (address) != 0 ? juce::String() : identifier.XgetModuleName() + " " + address;
        };

        auto* panels = openDesign (*design.device);
        ASSERT_NE (panels, nullptr);

        for (auto* module : design.modules)
        {
            auto* panel = openPanelOf (*panels, module);
            ASSERT_NE (panel, nullptr) << module->XgetDefinitionName();
            expectBoundToTheDesign (module->XgetDefinitionName(), *panel, missing);
        }

        // The panels of the device's fixed modules, once.
        if (&design != &designs.front())
            continue;

        panels->XtitleButtonActionHandler (XTitleBar::deviceResourceButton);
        auto* resources = panels->getControlPanelContainer ((juce::int16) schematic->getSystemModule()->XgetComponentID());
        ASSERT_NE (resources, nullptr);
        expectBoundToTheDesign ("DeviceResource", *resources, missing);

        panels->XcontrolPanelPageChangeRequest ("Tavrin_MicPrePanel");
        auto* micPre = panels->getControlPanelContainer ((juce::int16) schematic->getCPUModule()->XgetComponentID());
        ASSERT_NE (micPre, nullptr);
        EXPECT_FALSE (childrenOf<XControlBaseComponent> (*micPre).isEmpty());
        expectBoundToTheDesign ("Mic/Line Pre", *micPre, missing);
    }

    EXPECT_GT (checkedControls, 200) << "every module's controls, their channel copies among them";
    EXPECT_TRUE (boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown.back().message);
}

TEST_F (StoredModulePanelBindings, ChannelZeroBindingsOfAnOlderProjectReachTheValuesThePoliciesName)
{
    ASSERT_NE (page, nullptr);
    ASSERT_NE (equaliser, nullptr);
    ASSERT_NE (thirdPartyList, nullptr);
    ASSERT_TRUE (compileAndLoad (*rack));
    const auto targets = loadedTargets (unit);
    const auto equaliserPath = [this] (int parameter)
    {
        return "/DSP/PEQ____0/" + juce::String (equaliser->XgetComponentID()) + "/0/255/0/" + juce::String (parameter);
    };

    // The page's controls: the equaliser's band and module values, the filter's and the block's module values.
    juce::StringArray reached;

    for (auto* control : childrenOf<XControlBaseComponent> (*page))
    {
        for (auto* bound : control->getParameterIDs())
        {
            auto* identifier = dynamic_cast<XDSPTavrinParameterID*> (bound);
            ASSERT_NE (identifier, nullptr);
            identifier->XgetUniqueKey();
            EXPECT_EQ (targets.count (identifier->getTargetPath()), 1u) << identifier->getTargetPath() << " is no value of the design";
            reached.add (identifier->getTargetPath());
        }
    }

    for (const auto& expected : { equaliserPath (1), equaliserPath (4), juce::String ("/CTL/NADD___C/1/9/255/0/1") })
        EXPECT_TRUE (reached.contains (expected)) << expected << " among " << reached.joinIntoString (", ");

    // Published from the equaliser's panel: its module holds both values, and the rack receives them by their paths.
    auto* published = equaliser->getThirdPartyControlList();
    ASSERT_NE (published, nullptr);
    ASSERT_EQ (published->size(), 2);

    for (auto* entry : published->getEntries())
    {
        juce::var value;
        EXPECT_TRUE (equaliser->XgetCurrentValue ((juce::uint32) entry->XgetEntryKey(), value)) << entry->name;
    }

    // A third-party record reaches a value other than a number through the typed-value prefix.
    const auto bypassRecord = equaliserPath (4).replace ("/DSP/", "/D_B/");
    EXPECT_EQ (loadedThirdPartyTargets(), (std::set<juce::String> { equaliserPath (0), bypassRecord }));

    // The site manager's list names the filter's frequency where the rack holds it.
    auto* listed = childrenOf<XProjectThirdPartyControlComponent> (*thirdPartyList).getFirst();
    ASSERT_NE (listed, nullptr);
    XDSPTavrinParameterID identity;
    identity.XcopyFrom (listed->XgetParameterID());
    identity.XgetUniqueKey();
    EXPECT_EQ (identity.getTargetPath(), "/DSP/HPF24__0/" + juce::String (identity.XgetComponentID()) + "/0/255/0/1");
    EXPECT_EQ (targets.count (identity.getTargetPath()), 1u);

    // Saved again, the project keeps the bindings where they now are.
    XTemporaryFolder folder;
    const auto saved = folder.getFolder().getChildFile ("Saved.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (saved));
    const auto text = saved.loadFileAsString();
    const auto equaliserOwner = "MN=\"PEQ____0\" MID=\"" + juce::String (equaliser->XgetComponentID()) + "\" DEVICE_PERM_ID=\"1\"";
    EXPECT_FALSE (text.contains (equaliserOwner + " MT=\"0\" C=\"0\""));
    EXPECT_TRUE (text.contains (equaliserOwner + " MT=\"0\" C=\"255\" A=\"0\" P=\"4\""));
    EXPECT_TRUE (text.contains ("<DSP_3RD_PARTY MT=\"0\" C=\"255\" A=\"0\" P=\"4\" N=\"Hall EQ Bypass\">"));
    EXPECT_TRUE (boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown.back().message);
}
