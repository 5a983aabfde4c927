// The compile of a project of 20 rack DSP devices with 50 modules each, by
// the number of project presets its modules store values in (2, 50, 100 and
// 200, the rack maximum), beside the compile of the same project without
// presets; a brief run compiles 2 devices with 2 presets. Reports the time of
// both, the processor time of the compile measured, the memory its project
// holds, the peak each compile reached above what the process held before it,
// and so the peak of a session that holds this project alone: the process
// before any project, its project and its compile's peak.

#include "support/PairedTiming.h"

#include "XRackProjectBuilder.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDefinitionLibraryManager.h"

#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
    constexpr int fullDevices = 20;
    constexpr int briefDevices = 2;
    constexpr int modulesPerDevice = 50;

    /** The shipped definitions, and an application data folder of its own for
        the files a compile writes, while it lives. */
    struct ShippedDefinitions
    {
        ShippedDefinitions()
        {
            folder.createDirectory();
            XSystemSettings::XgetSystemSettings().applicationDataFolder = folder.getFullPathName();

            // Without the user's protocol file the load answers false, every shipped library loaded.
            auto& manager = XDefinitionLibraryManager::XgetInstance();
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
            manager.XloadDefinitionLibraries();
        }

        ~ShippedDefinitions()
        {
            XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
            XSystemSettings::XgetSystemSettings().applicationDataFolder = previousFolder;
            folder.deleteRecursively();
        }

        const juce::String previousFolder = XSystemSettings::XgetSystemSettings().applicationDataFolder;
        const juce::File folder = juce::File::createTempFile ("presetbench");
    };

    /** The resident set's high-water mark in bytes (VmHWM); -1 when unknown. */
    double residentPeakBytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return 1024.0 * std::stod (line.substr (6));

        return -1.0;
    }

    double residentBytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return 1024.0 * std::stod (line.substr (6));

        return -1.0;
    }

    /** The bytes the allocator has handed out and not yet been given back. */
    double heapBytesInUse()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
    }

    /** How far the resident set rises above where it stood at start(). */
    class ResidentPeak
    {
    public:
        /** Lets the high-water mark start again at what the process holds
            now, once the allocator has handed back the memory it keeps free:
            otherwise a compile reusing it would seem to cost nothing. Outside
            the time measured. */
        void start()
        {
            malloc_trim (0);
            std::ofstream ("/proc/self/clear_refs") << "5";
            before = residentBytes();
        }

        double growth() const
        {
            const auto peak = residentPeakBytes();
            return before >= 0 && peak >= 0 ? peak - before : -1.0;
        }

    private:
        double before = -1.0;
    };

    /** The processor time the process has used, in seconds. */
    double processorSeconds()
    {
        return (double) std::clock() / CLOCKS_PER_SEC;
    }

    void presetCompile (benchmark::State& state)
    {
        const ShippedDefinitions definitions;
        XFakeDiscoveredDeviceRegistry registry;
        const auto presets = (int) state.range (0);
        const auto devices = HarborlineBench::isBriefRun() ? briefDevices : fullDevices;

        malloc_trim (0);
        const auto before = residentBytes();
        const auto heapBefore = heapBytesInUse();
        XRackProjectBuilder measured (devices, modulesPerDevice, presets);
        const auto projectBytes = heapBytesInUse() - heapBefore;
        XRackProjectBuilder baseline (devices, modulesPerDevice, 0);

        if ((int) measured.getDevices().size() != devices)
            return HarborlineBench::failBenchmark (state, "the project could not be built");

        // The compile's own lines would only measure the log.
        const auto previousLevel = XUtility::XcurrentLogLevel.load();
        XUtility::XcurrentLogLevel = XUtility::XlogNone;

        PairedTiming timing (state);
        double measuredPeak = 0, baselinePeak = 0, processorTime = 0;
        bool compiled = true;
        juce::String message;

        for (auto _ : state)
        {
            ResidentPeak peak;

            peak.start();
            timing.baseline ([&] { compiled = baseline.compileAll (registry, message) && compiled; });
            baselinePeak = juce::jmax (baselinePeak, peak.growth());

            peak.start();
            const auto started = processorSeconds();
            timing.measure ([&] { compiled = measured.compileAll (registry, message) && compiled; });
            processorTime += processorSeconds() - started;
            measuredPeak = juce::jmax (measuredPeak, peak.growth());

            if (! compiled)
                break;
        }

        XUtility::XcurrentLogLevel = previousLevel;

        if (! compiled)
            return HarborlineBench::failBenchmark (state, ("the project did not compile: " + message).toStdString());

        state.counters["presets"] = presets;
        state.counters["peak_MB"] = measuredPeak / 1.0e6;
        state.counters["baseline_peak_MB"] = baselinePeak / 1.0e6;
        state.counters["project_MB"] = projectBytes / 1.0e6;
        state.counters["session_peak_MB"] = (before + projectBytes + measuredPeak) / 1.0e6;
        state.counters["compile_cpu_ms"] = 1000.0 * processorTime / (double) state.iterations();
        timing.reportTime();
    }
}

const HarborlineBench::Registration presetCompileRegistration ([] (bool brief)
{
    auto* cases = benchmark::RegisterBenchmark ("presetCompile", presetCompile)
                      ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

    for (const auto presets : HarborlineBench::casesFor (brief, { 2, 50, 100, 200 }))
        cases->Arg (presets);
});
