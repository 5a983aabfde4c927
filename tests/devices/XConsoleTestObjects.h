/*
 * Builds projects whose consoles are mapped to fake discovered devices, then compiles or pushes
 * those consoles and hands the outcome back as plain values. A test takes its definitions either
 * from a fixture with small scripted libraries or from the embedded documents with one library
 * replaced; both draw on the same console definitions. The fixture's project owns the consoles
 * added to it, while callers hold bare pointers to them. Compiling and pushing work on such a
 * console and collect the answer, the message and the other output arguments in a result struct.
 */
#pragma once

#include "XDeviceCompileResult.h"
#include "XDeviceTestObjects.h"
#include "../compile/XSchematicCompileTestObjects.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XPlexconDevice.h"
#include "foundation/XSystemSettings.h"
#include "model/XDefinitionLibraryManager.h"

/** Consoles of every compile type in a project, mapped to fake units, with the
    steps a Load takes on them. */
namespace ConsoleTestObjects
{
    namespace C = CompileTestModules;

    constexpr int projectTypeID = 130001;
    constexpr int webPanelTypeID = 130015;

    /** Console definitions, one per COMPILE_TYPE; 200010 has none. */
    namespace Consoles
    {
        constexpr int dsp = 200000;
        constexpr int touch = 200001;
        constexpr int mini = 200002;
        constexpr int pc = 200003;
        constexpr int siteManager = 200004;
        constexpr int rackControl = 200005;
        constexpr int rackDSP = 200006;
        /* This one does have a definition, but its compile type SOMETHING_ELSE belongs to none of
           the other consoles. */
        constexpr int unknown = 200007;
        constexpr int undefined = 200010;

        /* Returns bare DEFINITION elements without a root or header, so a caller that needs a
           whole document must add the frame. The child name goes into the CHILD attribute of the
           DSP console unescaped and must therefore be valid attribute text. */
        inline juce::String definitions (const juce::String& dspChild)
        {
            /* MAX_MIPS, MAX_DM, MAX_PM and MAX_EM all differ, so a limit read into the wrong field
               shows up in a test. */
            return "<DEFINITION ID=\"200000\" NAME=\"Console DSP\" DESC=\"Console DSP\" MANUFACTURER=\"Console Maker\""
                   " IMAGE=\"console_png\" COMPILE_TYPE=\"HALVORAN_DSP\" DSP_D_TYPE=\"0\" CHILD=\"" + dspChild + "\""
                   " NUM_IN=\"4\" NUM_OUT=\"2\" MAX_HW_CHNL=\"4\" MAX_SYS_CHNL=\"8\" MAX_CPU_CHNL=\"1\""
                   " HW_PANEL_NAME=\"Console_HW\" MAX_MIPS=\"4321\" MAX_DM=\"11\" MAX_PM=\"22\" MAX_EM=\"33\""
                   " MAX_IO=\"64\" MAX_NETWORK_IO=\"16\"><IO G_3_T_4_IN=\"4\" G_3_T_4_OUT=\"2\"/></DEFINITION>"
                   "<DEFINITION ID=\"200001\" NAME=\"Console Touch\" DESC=\"Console Touch\" COMPILE_TYPE=\"HALVORAN_TOUCH\"/>"
                   "<DEFINITION ID=\"200002\" NAME=\"Console Mini\" DESC=\"Console Mini\" COMPILE_TYPE=\"HALVORAN_MINI\""
                   " CHILD=\"PanelMini_Mini_K1_xml\"/>"
                   "<DEFINITION ID=\"200003\" NAME=\"Console PC\" DESC=\"Console PC\" COMPILE_TYPE=\"HALVORAN_PC\"/>"
                   "<DEFINITION ID=\"200004\" NAME=\"Console Site\" DESC=\"Console Site\" COMPILE_TYPE=\"HALVORAN_SITE_MANAGER\"/>"
                   "<DEFINITION ID=\"200005\" NAME=\"Console Control\" DESC=\"Console Control\" COMPILE_TYPE=\"DRAVIK_CONTROL\"/>"
                   "<DEFINITION ID=\"200006\" NAME=\"Console Rack\" DESC=\"Console Rack\" COMPILE_TYPE=\"DRAVIK_DSP\"/>"
                   "<DEFINITION ID=\"200007\" NAME=\"Console Other\" DESC=\"Console Other\" COMPILE_TYPE=\"SOMETHING_ELSE\""
                   " NUM_NET_OUT=\"2\"/>";
        }
    }

    /** The shipped definitions (modules, layouts) with the consoles above in
        the compact device library, which ships empty. */
    class ShippedWithConsoles final : private XDefinitionDocumentSource
    {
    public:
        ShippedWithConsoles()
        {
            { XLogCapture opener (1); }
            /* The sandbox must exist before the protocol file is written, as the file goes into
               its application folder, and both come before the libraries load. */
            sandbox = std::make_unique<XSettingsSandbox>();
            XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox->getApplicationFolder());

            auto& manager = XDefinitionLibraryManager::XgetInstance();
            /* The load below asks the current source for its texts, so this object has to be
               installed first. */
            manager.XsetDocumentSource (*this);
            loaded = manager.XloadDefinitionLibraries();
        }

        ~ShippedWithConsoles() override
        {
            /* The libraries are released and the embedded source put back here, because the
               manager is a singleton that outlives this object. */
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            manager.XreleaseDefinitionLibraries();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        }

        /* A constructor has no return value, so the load's answer is kept here for the test to
           check. */
        bool loaded = false;

    private:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            /* Only the compact device library is replaced; a request for any other name, such as a
               module library, goes on to the embedded documents with its answer unchanged. */
            if (resourceName != "TavrinHalvoranDeviceComponentConf_xml")
                return XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText (resourceName, text);

            text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n"
                   "<LIBRARY>\n" + Consoles::definitions ("Halvoran_0808_Schematic_xml") + "\n</LIBRARY>\n</TAVRIN>\n";
            return true;
        }

        /* Members are destroyed after the destructor's body, so the sandbox is still there while
           the libraries are released. */
        std::unique_ptr<XSettingsSandbox> sandbox;
    };

    using CompileResult = XDeviceCompileResult;

    /** The compile's message starts as "earlier", so that a test sees whether it adds any. */
    inline CompileResult compile (XBaseDevice& device)     { return XDeviceCompileResult::of (device, {}, "earlier"); }

    struct PushResult
    {
        /* The array holds plain pointers and deletes nothing, so the devices must outlive any use
           of the result. */
        bool answer = false;
        juce::Array<DiscoveredDevice*> pushed;
        juce::String message;
    };

    /* Each call starts with an empty device list and message, so whatever they hold afterwards
       came from this push. */
    inline PushResult push (XBaseDevice& device, bool fullLoad = true)
    {
        PushResult result;
        result.answer = device.XpushProjectToPhysicalDevice (result.pushed, fullLoad, true, result.message);
        return result;
    }

    /** A project with presets 0 "Zero" and 69 "Last", to which consoles are
        added mapped to the discovered device given. */
    struct ConsoleFixture
    {
        ConsoleFixture()
        {
            /* When creation fails the project stays null, and adding a console then returns null
               instead of crashing. */
            project = createObjectAs<XProjectContainer> (projectTypeID);

            if (project != nullptr)
                for (auto [number, name] : { std::pair<int, const char*> { 0, "Zero" }, { 69, "Last" } })
                    project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) number, name, true);
        }

        XPlexconDevice* add (int typeID, DiscoveredDevice* physicalDevice)
        {
            if (project == nullptr)
                return nullptr;

            /* Ownership stays in this local until the project takes it, so an object of another
               class is deleted on the early return and never joins the project. */
            auto created = XBaseObject::XcreateObject (typeID, project.get(), physicalDevice);
            auto* console = dynamic_cast<XPlexconDevice*> (created.get());

            if (console == nullptr)
                return nullptr;

            console->XsetName ("Desk");
            /* The move empties the owner but not the bare pointer taken from it, which stays
               usable while the project keeps the child. */
            project->XaddChild (std::move (created));
            return console;
        }

        /** A DSP console with the compact chain of the compile tests as its design. */
        XPlexconDevice* addDSPConsole (DiscoveredDevice* physicalDevice)
        {
            /* The console joins the project before its design loads, so it remains there even if
               the design fails and null is returned. */
            auto* console = add (Consoles::dsp, physicalDevice);

            if (console != nullptr)
            {
                auto schematic = XSchematicFixture::loadSchematic (C::compactDocument (C::chainModules()));

                if (schematic == nullptr)
                    return nullptr;

                /* Covers identifiers 10, 11 and 12. A missing child or one of another class fails
                   the cast and is skipped. */
                for (juce::uint16 identifier = 10; identifier < 13; ++identifier)
                    if (auto* module = dynamic_cast<XDSPCompilableComponent*> (schematic->XgetChildByComponentID (identifier)))
                        module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

                /* Limits are set before the move below, which leaves this pointer empty. */
                schematic->XsetDSPResourceLimits (100000, { 100000, 100, 0, 0, 0, 0, 0 }, 1, 1, {});
                console->XaddChild (std::move (schematic));
            }

            return console;
        }

        /* Reads the setting at each call, so call it while a fixture's sandbox is alive. */
        static juce::File dataFolder()
        {
            return juce::File (XSystemSettings::XgetSystemSettings().applicationDataFolder);
        }

        /* Declared first and so destroyed last: the project, declared last, goes with its consoles
           while definitions, sandbox and registry still exist. */
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDSPComponentConf_xml", C::compileDefinitions() },
            { "TavrinHalvoranDeviceComponentConf_xml", Consoles::definitions ({}) },
            { "TavrinControlComponentConf_xml", "<DEFINITION ID=\"112101\" NAME=\"Image\" DESC=\"Image\"/>" } } };
        XSettingsSandbox sandbox;
        XFakeTextLookup texts;
        XFakeDiscoveredDeviceRegistry registry;
        std::unique_ptr<XProjectContainer> project;
    };

    /* The caller owns the unit and passes its bare pointer when adding a console, so it should
       outlive that console. */
    inline std::unique_ptr<XFakeDiscoveredDevice> makePanelUnit (juce::uint64 key, DiscoveredDevice::PanelUnit kind)
    {
        auto unit = std::make_unique<XFakeDiscoveredDevice> (key);
        unit->panelUnit = kind;
        unit->name = "Unit";
        unit->proxyOnline = 1;
        return unit;
    }
}
