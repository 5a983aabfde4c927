// Discovery of many compact devices up to the physical-device registry: 1000
// simulated wall panels on loopback each send a heartbeat once a second and
// answer the device-information requests; the compact-device service, its
// proxy manager and the registry (which rewrites "Devices.xml" as devices
// come) find them all and keep them alive.
//
// Reported, not judged:
//   discovery_periods     heartbeat periods until every device had an online
//                         physical device
//   list_writes           how often "Devices.xml" was replaced meanwhile
//   steady_cpu_percent    the process's share of one core in the steady state
//                         that follows, without the simulated devices' threads
//   baseline_cpu_percent  a plain thread reading the same heartbeat stream
//   cpu_ratio             the two CPU figures divided
//   threads               the process's threads in the steady state, the
//                         benchmark's own three (main, devices, heartbeats) included
//
// Loopback only: the devices answer on 127.0.0.1 on ports the system picks,
// and every datagram goes to 127.0.0.1.

#include "support/BenchRunner.h"
#include "support/LoopbackBench.h"

#include "foundation/XSystemSettings.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionLibraryManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"
#include "transport/compact/XHalvoranMessage.h"

#include <juce_events/juce_events.h>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
    // The framework's own step of its dispatch loop (Linux messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace LoopbackBench;
    using Mac = std::array<juce::uint8, 6>;
    using Clock = std::chrono::steady_clock;

    constexpr std::chrono::milliseconds heartBeatPeriod { 1000 };
    constexpr int discoveryLimitSeconds = 60;
    constexpr int steadySeconds = 3;
    constexpr const char* panelModel = "MINI_S4K1";
    constexpr int answerSpacingMicroseconds = 200;

    // Where a compact frame carries what the information reply holds.
    constexpr size_t infoModelOffset = 27, infoNameOffset = 157, infoMacOffset = 139, infoIpOffset = 145;
    constexpr size_t infoBytes = 1024;

    Mac macOf (int device)
    {
        return { 0x02, 0xDE, 0x00, 0x00, (juce::uint8) (device >> 8), (juce::uint8) device };
    }

    juce::uint64 keyOf (int device)
    {
        return 0x02DE00000000ull | (juce::uint64) (device & 0xFFFF);
    }

    void putUInt16 (Bytes& bytes, int value)
    {
        bytes.push_back ((juce::uint8) (value >> 8));
        bytes.push_back ((juce::uint8) value);
    }

    /** Sets the checksum: bytes 1 to the length added modulo 256, byte 3 left out. */
    void seal (Bytes& frame)
    {
        const size_t length = ((size_t) frame[1] << 8) | frame[2];
        unsigned sum = 0;

        for (size_t i = 1; i <= length && i < frame.size(); ++i)
            if (i != 3)
                sum += frame[i];

        frame[3] = (juce::uint8) sum;
    }

    /** A compact CPU frame from the device to every computer: start byte,
        length, checksum, UDP port type, source, destination, payload type 1,
        result 0, command, preset 0, sequence 0, the rest, end byte. */
    Bytes cpuFrame (const Mac& source, int command, const Bytes& rest = {})
    {
        Bytes payload;
        putUInt16 (payload, command);
        putUInt16 (payload, 0);
        putUInt16 (payload, 0);
        payload.insert (payload.end(), rest.begin(), rest.end());

        Bytes frame { 0x04 };
        putUInt16 (frame, (int) (18 + payload.size()));
        frame.push_back (0);
        frame.push_back (2);
        frame.insert (frame.end(), source.begin(), source.end());
        frame.insert (frame.end(), 6, 0xFF);
        frame.push_back (1);
        frame.push_back (0);
        frame.insert (frame.end(), payload.begin(), payload.end());
        frame.push_back (0x05);
        seal (frame);
        return frame;
    }

    Bytes infoFrame (int device)
    {
        auto frame = cpuFrame (macOf (device), 0x800E, Bytes (infoBytes, 0));
        const auto put = [&frame] (size_t offset, const std::string& text)
        {
            std::copy (text.begin(), text.end(), frame.begin() + (std::ptrdiff_t) offset);
        };

        put (infoModelOffset, panelModel);
        put (infoNameOffset, "Panel " + std::to_string (device));
        const auto mac = macOf (device);
        std::copy (mac.begin(), mac.end(), frame.begin() + (std::ptrdiff_t) infoMacOffset);
        // One address per device, as on a real network (the registry counts new devices per address).
        const juce::uint8 loopbackIp[] = { 127, 1, (juce::uint8) (device >> 8), (juce::uint8) device };
        std::copy (loopbackIp, loopbackIp + 4, frame.begin() + (std::ptrdiff_t) infoIpOffset);

        seal (frame);
        return frame;
    }

    bool isInfoRequest (const juce::uint8* frame, ssize_t size)
    {
        return size > 20 && frame[17] == 1 && frame[19] == 0 && frame[20] == 0x0E;
    }

    //==============================================================================
    /** The devices' side of the broadcasts: one socket where the service's
        requests arrive; each request is answered by every device that has not
        answered one in the last period (a real device answers each, which
        would measure the flood rather than the registry), one answer every
        200 microseconds. */
    class DeviceFarm
    {
    public:
        DeviceFarm (int count, int serviceInfoPort) : infoPort (serviceInfoPort)
        {
            for (int i = 0; i < count; ++i)
                replies.push_back (infoFrame (i));

            lastAnswers.assign ((size_t) count, Clock::time_point {});
            due.assign ((size_t) count, false);
            socket.start ([this] (int handle, const std::atomic<bool>& stop) { serve (handle, stop); });
        }

        int getPort() const noexcept  { return socket.getPort(); }
        double cpuSeconds()           { return socket.cpuSeconds(); }

    private:
        void serve (int handle, const std::atomic<bool>& stop)
        {
            std::vector<juce::uint8> buffer (2048);
            const auto target = loopback (infoPort);
            size_t next = 0;

            while (! stop)
            {
                // Requests are read between answers, the answers paced as
                // devices on a wire would send them.
                const auto got = ::recv (handle, buffer.data(), buffer.size(), next < replies.size() ? MSG_DONTWAIT : 0);

                if (isInfoRequest (buffer.data(), got))
                {
                    const auto now = Clock::now();

                    for (size_t i = 0; i < replies.size(); ++i)
                    {
                        if (now - lastAnswers[i] >= heartBeatPeriod)
                        {
                            lastAnswers[i] = now;
                            due[i] = true;
                        }
                    }

                    next = 0;
                }

                while (next < replies.size() && ! due[next])
                    ++next;

                if (next < replies.size())
                {
                    due[next] = false;
                    ::sendto (handle, replies[next].data(), replies[next].size(), 0,
                              reinterpret_cast<const sockaddr*> (&target), sizeof (target));
                    std::this_thread::sleep_for (std::chrono::microseconds (answerSpacingMicroseconds));
                }
            }
        }

        const int infoPort;
        std::vector<Bytes> replies;
        std::vector<Clock::time_point> lastAnswers;
        std::vector<bool> due;
        LoopbackSocketThread socket;   // last: its thread ends before what it reads goes
    };

    /** Every device's heartbeat, to be sent once a period. */
    std::vector<Bytes> heartBeats (int count)
    {
        std::vector<Bytes> frames;

        for (int i = 0; i < count; ++i)
            frames.push_back (cpuFrame (macOf (i), 0x8000));

        return frames;
    }

    //==============================================================================
    /** Runs the message loop of the calling (message) thread for the time,
        or until the condition holds; the service threads announce new proxies
        under the message-manager lock. */
    bool runMessageLoop (double seconds, const std::function<bool()>& condition = {})
    {
        const auto end = Clock::now() + std::chrono::duration<double> (seconds);

        while (Clock::now() < end)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}

            if (condition && condition())
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return condition && condition();
    }

    int onlineDevices (int count)
    {
        auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
        int online = 0;

        for (int i = 0; i < count && registry != nullptr; ++i)
            if (auto* device = registry->findDevice (keyOf (i)); device != nullptr && device->XisDeviceOnline())
                ++online;

        return online;
    }

    int threadCount()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** Counts the replacements of the list file: each atomic save gives it a new inode. */
    class ListWatch
    {
    public:
        explicit ListWatch (juce::File listFile) : file (std::move (listFile))
        {
            thread = std::thread ([this]
            {
                while (! stop)
                {
                    struct stat info {};

                    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && info.st_ino != lastInode)
                    {
                        lastInode = info.st_ino;
                        ++writes;
                    }

                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });
        }

        ~ListWatch()
        {
            stop = true;
            thread.join();
        }

        std::atomic<int> writes { 0 };
        double cpuSeconds()  { return threadCpuSeconds (thread); }

    private:
        const juce::File file;
        ino_t lastInode = 0;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    //==============================================================================
    /** The settings, definitions and classes the managers need, in a folder of their own. */
    class Environment
    {
    public:
        Environment()
        {
            auto& settings = XSystemSettings::XgetSystemSettings();
            previousFolder = settings.applicationDataFolder;
            previousAddresses = settings.localAddresses;
            settings.applicationDataFolder = folder.getFullPathName();
            settings.localAddresses.clear();

            // The definition libraries read the user's protocol file from the folder.
            const auto config = folder.getChildFile ("ConfigXML");
            config.createDirectory();
            juce::MemoryOutputStream text;
            XUtility::XwriteXMLFileHeader (text, XUtility::XXmlType::general);
            XUtility::XwriteXMLFileFooter (text);
            config.getChildFile (XDefinitionLibraryManager::XcustomProtocolFileName).replaceWithData (text.getData(), text.getDataSize());

            loaded = XDefinitionLibraryManager::XgetInstance().XloadDefinitionLibraries();
            XregisterProxyClasses();
        }

        ~Environment()
        {
            XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
            auto& settings = XSystemSettings::XgetSystemSettings();
            settings.applicationDataFolder = previousFolder;
            settings.localAddresses = previousAddresses;
            folder.deleteRecursively();
        }

        bool isReady() const noexcept  { return loaded && folder.isDirectory(); }

    private:
        const juce::File folder { juce::File::createTempFile ("harborline_bench") };
        const bool created = folder.createDirectory().wasOk();
        juce::String previousFolder;
        juce::StringArray previousAddresses;
        bool loaded = false;
    };

    void registryDiscovery (benchmark::State& state)
    {
        const int devices = (int) state.range (0);

        if (! ensureDescriptors (256))
            return HarborlineBench::failBenchmark (state, "too few file descriptors");

        for (auto _ : state)
        {
            double baselinePercent = 0.0;

            {
                PlainReader reader;
                DatagramSender sender (heartBeats (devices), reader.getPort(), heartBeatPeriod);
                baselinePercent = measureCpuPercent ([&] { return reader.cpuSeconds(); }, steadySeconds);
            }

            Environment environment;

            if (! environment.isReady())
                return HarborlineBench::failBenchmark (state, "cannot load the device definitions");

            XHalvoranDeviceID identity;
            const juce::uint8 ownMac[6] = { 0x02, 0, 0, 0, 0, 0x01 };
            const juce::uint8 loopbackIp[4] = { 127, 0, 0, 1 };
            identity.XsetMACAddress (ownMac);
            identity.XsetID (0x020000000001ull);
            identity.XsetIPAddress (loopbackIp);
            identity.XsetName ("Harborline PC");

            ServiceNetworkSettings settings;
            settings.broadcastAddress = "127.0.0.1";
            settings.compactServicePort = pickFreeUdpPort();
            settings.compactValuePort = pickFreeUdpPort();
            settings.compactExtraPort = pickFreeUdpPort();

            DeviceFarm farm (devices, settings.compactServicePort);
            settings.compactDevicePort = farm.getPort();

            auto& service = XHalvoranService::getInstance();
            service.setNetworkSettings (settings);
            service.XstartClients();
            juce::Array<int> failedPorts;
            const bool started = service.XstartService (&identity, failedPorts) && failedPorts.isEmpty();
            service.startThread();

            auto* proxies = XHalvoranDeviceProxyManager::XgetInstance();
            auto* registry = XPhysicalDeviceManager::XgetInstance();
            service.XaddDeviceServiceListener (proxies);
            registry->XregisterProxyListeners();

            double discoverySeconds = 0.0, steadyPercent = 0.0;
            int found = 0, listWrites = 0, threads = 0;

            if (started)
            {
                ListWatch watch (XPhysicalDeviceManager::getDeviceListFile());
                const auto begin = Clock::now();
                DatagramSender sender (heartBeats (devices), settings.compactServicePort, heartBeatPeriod);

                runMessageLoop (discoveryLimitSeconds, [&] { return onlineDevices (devices) == devices; });
                discoverySeconds = std::chrono::duration<double> (Clock::now() - begin).count();
                found = onlineDevices (devices);
                listWrites = watch.writes;

                if (found == devices)
                {
                    const auto helpersCpu = [&] { return farm.cpuSeconds() + sender.cpuSeconds() + watch.cpuSeconds(); };
                    const auto cpuBefore = cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - helpersCpu();
                    const auto wallBefore = Clock::now();
                    runMessageLoop (steadySeconds);
                    threads = threadCount() - 1;   // not the list watch
                    const auto wall = std::chrono::duration<double> (Clock::now() - wallBefore).count();
                    steadyPercent = 100.0 * (cpuSecondsOf (CLOCK_PROCESS_CPUTIME_ID) - helpersCpu() - cpuBefore) / wall;
                    found = onlineDevices (devices);
                }
            }

            // Shut-down in the application's order.
            service.XremoveDeviceServiceListener (proxies);
            registry->XunregisterProxyListeners();
            service.XstopService();
            service.stopThread (10000);
            service.XstopClients();
            XHalvoranDeviceProxyManager::XdeleteInstance();
            XPhysicalDeviceManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            XHalvoranService::deleteInstance();
            XHalvoranMessage::XsetOwnDeviceID (nullptr);

            if (! started)
                return HarborlineBench::failBenchmark (state, "cannot bind the service's UDP ports");

            // A slow machine may not find them all within the limit: that is a
            // figure, reported below; none at all means the road is broken.
            if (found == 0)
                return HarborlineBench::failBenchmark (state, "no device came online");

            state.SetIterationTime (discoverySeconds);
            state.counters["devices_online"] = found;
            state.counters["discovery_periods"] = discoverySeconds * 1000.0 / (double) heartBeatPeriod.count();
            state.counters["list_writes"] = listWrites;
            state.counters["steady_cpu_percent"] = steadyPercent;
            state.counters["baseline_cpu_percent"] = baselinePercent;
            state.counters["cpu_ratio"] = baselinePercent > 0.0 ? steadyPercent / baselinePercent : 0.0;
            state.counters["threads"] = threads;
        }
    }
}

BENCHMARK (registryDiscovery)->Arg (1000)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
