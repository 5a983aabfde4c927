// The compile of a project of 20 rack DSP devices with 50 modules each, by
// the number of project presets its modules store values in (2, 50 and 200,
// the rack maximum), beside the compile of the same project without presets.
// Reports the time of both and the peak memory each compile reached above
// what the process held before it.

#include "support/PairedTiming.h"

#include "XRackProjectBuilder.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDefinitionLibraryManager.h"

#include <fstream>
#include <string>

namespace
{
    constexpr int devices = 20;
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

    /** Lets the high-water mark start again at what the process holds now. */
    void resetResidentPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    /** Runs the compile and answers how far the resident set rose above where it stood before. */
    template <typename Compile>
    double peakGrowthOf (Compile&& compile)
    {
        resetResidentPeak();
        const auto before = residentBytes();
        compile();
        const auto peak = residentPeakBytes();
        return before >= 0 && peak >= 0 ? peak - before : -1.0;
    }

    void presetCompile (benchmark::State& state)
    {
        const ShippedDefinitions definitions;
        XFakeDiscoveredDeviceRegistry registry;
        const auto presets = (int) state.range (0);

        XRackProjectBuilder measured (devices, modulesPerDevice, presets);
        XRackProjectBuilder baseline (devices, modulesPerDevice, 0);

        if (measured.getDevices().size() != devices)
            return HarborlineBench::failBenchmark (state, "the project could not be built");

        // The compile's own lines would only measure the log.
        const auto previousLevel = XUtility::XcurrentLogLevel.load();
        XUtility::XcurrentLogLevel = XUtility::XlogNone;

        PairedTiming timing (state);
        double measuredPeak = 0, baselinePeak = 0;
        bool compiled = true;
        juce::String message;

        for (auto _ : state)
        {
            timing.baseline ([&] { baselinePeak = juce::jmax (baselinePeak, peakGrowthOf ([&] { compiled = baseline.compileAll (registry, message) && compiled; })); });
            timing.measure ([&] { measuredPeak = juce::jmax (measuredPeak, peakGrowthOf ([&] { compiled = measured.compileAll (registry, message) && compiled; })); });

            if (! compiled)
                break;
        }

        XUtility::XcurrentLogLevel = previousLevel;

        if (! compiled)
            return HarborlineBench::failBenchmark (state, ("the project did not compile: " + message).toStdString());

        state.counters["presets"] = presets;
        state.counters["peak_MB"] = measuredPeak / 1.0e6;
        state.counters["baseline_peak_MB"] = baselinePeak / 1.0e6;
        timing.reportTime();
    }
}

BENCHMARK (presetCompile)->Arg (2)->Arg (50)->Arg (200)->UseManualTime()->Unit (benchmark::kMillisecond)
    ->Iterations (1);
