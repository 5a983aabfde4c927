// Opening and saving a project at installation scale: 50 rack DSP devices,
// each with a schematic of 100 DSP modules in two-channel chains (about 5,100
// schematic children and 10,000 links, every module with its current values),
// built through the object model and written by the real save once per
// process. Each figure is a ratio against a baseline on the same bytes:
//   projectLoad    the full load (XloadProjectXML) beside JUCE's bare parse
//                  of the file's text;
//   projectSave    the full save (XsaveProjectXML: checks, backups, the
//                  element tree, the atomic replace) beside the same bytes
//                  written plainly through the same backups and atomic replace;
//   projectHeader  the header reader beside JUCE's bare parse.
// A brief run takes 5 devices. The save makes the devices' elements on every
// core the process may run on: pin a run (taskset) to the cores it is to be
// measured with.

#include "support/PairedTiming.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XIO.h"
#include "model/XModuleConnectivityComponent.h"

#include <memory>

namespace
{
    constexpr int fullDeviceCount = 50;
    constexpr int briefDeviceCount = 5;
    constexpr int modulesPerDevice = 100;
    constexpr int channelsPerModule = 2;

    constexpr int projectTypeID = 130001;
    constexpr int rackDSPTypeID = 701001;                           // DRAVIK_1U
    constexpr int moduleTypeIDs[] = { 1, 14, 42, 51, 53 };          // PEQ, compressor, trim, mute, polarity

    template <typename Type>
    std::unique_ptr<Type> create (int typeID, XBaseObject* parent)
    {
        auto created = XBaseObject::XcreateObject (typeID, parent);

        if (dynamic_cast<Type*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<Type> (static_cast<Type*> (created.release()));
    }

    /** Fills a device's schematic with a chain of modules, each output feeding the next module's input. */
    bool fillSchematic (XSchematicContainer& schematic)
    {
        XModuleConnectivityComponent* previous = nullptr;

        for (int m = 0; m < modulesPerDevice; ++m)
        {
            auto module = create<XModuleConnectivityComponent> (moduleTypeIDs[m % std::size (moduleTypeIDs)], &schematic);

            if (module == nullptr)
                return false;

            module->setPosition (200 + (m % 10) * 160, 300 + (m / 10) * 120);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channelsPerModule);
            auto* placed = module.get();
            schematic.XaddChild (std::move (module));

            if (previous != nullptr)
                for (int c = 0; c < channelsPerModule; ++c)
                    if (previous->XgetOutputPoint (c)->XcreateNewOutputLink (previous->XgetComponentID(), c,
                                                                             placed->XgetComponentID(), c) == nullptr)
                        return false;

            previous = placed;
        }

        return true;
    }

    int deviceCount()
    {
        return HarborlineBench::isBriefRun() ? briefDeviceCount : fullDeviceCount;
    }

    std::unique_ptr<XProjectContainer> makeProject()
    {
        auto project = create<XProjectContainer> (projectTypeID, nullptr);

        if (project == nullptr)
            return {};

        project->XsetName ("Convention centre & hall B");

        for (int d = 0; d < deviceCount(); ++d)
        {
            auto device = create<XDravikDSPDevice> (rackDSPTypeID, project.get());

            if (device == nullptr)
                return {};

            device->XsetName ("Rack " + juce::String (d + 1));
            device->setPosition (100 + (d % 10) * 200, 100 + (d / 10) * 200);
            auto* schematic = dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild());

            if (schematic == nullptr || ! fillSchematic (*schematic))
                return {};

            device->XreConstructIOPointsFromDefinition();
            project->XaddChild (std::move (device));
        }

        return project;
    }

    /** The definitions, a sandboxed application folder, the project and its saved file, once per process. */
    class GeneratedProject
    {
    public:
        GeneratedProject()
        {
            folder.createDirectory();
            XSystemSettings::XgetSystemSettings().applicationDataFolder = folder.getFullPathName();

            // Without the user's custom protocol file the load answers false; the libraries load all the same.
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
            manager.XloadDefinitionLibraries();

            project = makeProject();

            if (project != nullptr && project->XsaveProjectXML (getFile()))
                bytes = getFile().loadFileAsString();
        }

        ~GeneratedProject()
        {
            project.reset();
            folder.deleteRecursively();
        }

        bool isReady() const                { return bytes.isNotEmpty(); }
        juce::File getFile() const          { return folder.getChildFile ("Installation.pjxml"); }
        juce::File getPlainFile() const     { return folder.getChildFile ("Plain.pjxml"); }
        const juce::String& getBytes() const { return bytes; }
        XProjectContainer& getProject()     { return *project; }

    private:
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("HarborlineProjectBench", {}, false) };
        std::unique_ptr<XProjectContainer> project;
        juce::String bytes;
    };

    GeneratedProject& getGeneratedProject()
    {
        static GeneratedProject generated;
        return generated;
    }

    bool parseBare (const juce::File& file)
    {
        return juce::XmlDocument (file.loadFileAsString()).getDocumentElement() != nullptr;
    }

    void reportFile (benchmark::State& state, const GeneratedProject& generated)
    {
        state.SetBytesProcessed (state.iterations() * (juce::int64) generated.getBytes().getNumBytesAsUTF8());
        state.counters["file_bytes"] = (double) generated.getBytes().getNumBytesAsUTF8();
    }

    void projectLoad (benchmark::State& state)
    {
        auto& generated = getGeneratedProject();

        if (! generated.isReady())
            return HarborlineBench::failBenchmark (state, "the project could not be made and saved");

        PairedTiming timing (state);
        bool parsed = true, loaded = true;

        for (auto _ : state)
        {
            timing.baseline ([&] { parsed = parseBare (generated.getFile()); });

            auto project = create<XProjectContainer> (projectTypeID, nullptr);
            timing.measure ([&] { loaded = project != nullptr && project->XloadProjectXML (generated.getFile()); });

            if (! parsed || ! loaded || project->XgetChildCount() != deviceCount())
                return HarborlineBench::failBenchmark (state, "the saved project did not load whole");
        }

        reportFile (state, generated);
        timing.reportTime();
    }

    void projectSave (benchmark::State& state)
    {
        auto& generated = getGeneratedProject();

        if (! generated.isReady())
            return HarborlineBench::failBenchmark (state, "the project could not be made and saved");

        const auto& bytes = generated.getBytes();
        PairedTiming timing (state);
        bool written = true, saved = true;

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                written = XUtility::XsaveFileKeepingBackups (generated.getPlainFile(), [&bytes] (juce::OutputStream& stream)
                {
                    return XUtility::XwriteStringToStream (bytes, stream);
                });
            });

            timing.measure ([&] { saved = generated.getProject().XsaveProjectXML (generated.getFile()); });

            if (! written || ! saved)
                return HarborlineBench::failBenchmark (state, "the project could not be saved");
        }

        reportFile (state, generated);
        timing.reportTime();
    }

    void projectHeader (benchmark::State& state)
    {
        auto& generated = getGeneratedProject();

        if (! generated.isReady())
            return HarborlineBench::failBenchmark (state, "the project could not be made and saved");

        PairedTiming timing (state);
        bool parsed = true;
        int type = 0;

        for (auto _ : state)
        {
            timing.baseline ([&] { parsed = parseBare (generated.getFile()); });
            timing.measure ([&]
            {
                juce::String application, version;
                int edition = 0;
                type = XUtility::XreadXMLFileHeader (generated.getFile(), application, version, edition);
            });

            if (! parsed || type != XProjectContainer::projectFileXMLType)
                return HarborlineBench::failBenchmark (state, "the saved project's header did not read");
        }

        reportFile (state, generated);
        timing.reportTime();
    }
}

BENCHMARK (projectLoad)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (projectSave)->UseManualTime()->Unit (benchmark::kMillisecond);
// A fixed count: the header read takes a fraction of a millisecond, so the
// count Google Benchmark would choose for it would run the baseline's full
// parse thousands of times.
const HarborlineBench::Registration projectHeaderRegistration ([] (bool brief)
{
    benchmark::RegisterBenchmark ("projectHeader", projectHeader)
        ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (brief ? 1 : 20);
});
