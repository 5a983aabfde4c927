#pragma once

#include "XTemporaryFolder.h"
#include "transport/XSerialPortList.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace XSerialTest
{
    /**
        A pseudo-terminal pair for one test: the port under test opens the
        slave, the test plays the device on the master. Both ends stay open
        until the pair goes, so the terminal lives as long as the test.
    */
    class PtyPair
    {
    public:
        PtyPair()
        {
            char name[256] {};

            if (::openpty (&master, &slave, name, nullptr, nullptr) != 0)
                throw std::runtime_error ("openpty failed");

            slavePath = name;
        }

        ~PtyPair()
        {
            ::close (slave);
            ::close (master);
        }

        /** Writes all bytes to the master, as the device sending them. */
        void send (const std::string& bytes) const
        {
            for (size_t done = 0; done < bytes.size();)
            {
                const auto written = ::write (master, bytes.data() + done, bytes.size() - done);

                if (written <= 0)
                    throw std::runtime_error ("write to the master failed");

                done += (size_t) written;
            }
        }

        /** Reads from the master until count bytes arrived or timeoutMilliseconds passed. */
        std::string receive (size_t count, int timeoutMilliseconds = 5000) const
        {
            std::string bytes;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

            while (bytes.size() < count && juce::Time::getMillisecondCounter() < end)
            {
                pollfd request { master, POLLIN, 0 };

                if (::poll (&request, 1, 20) <= 0 || (request.revents & POLLIN) == 0)
                    continue;

                char chunk[4096];
                const auto length = ::read (master, chunk, juce::jmin (sizeof (chunk), count - bytes.size()));

                if (length > 0)
                    bytes.append (chunk, (size_t) length);
            }

            return bytes;
        }

        /** The device number of the slave, to tell which terminal a descriptor is. */
        dev_t slaveDevice() const
        {
            struct stat status {};
            ::fstat (slave, &status);
            return status.st_rdev;
        }

        int master = -1;
        int slave = -1;
        std::string slavePath;

        JUCE_DECLARE_NON_COPYABLE (PtyPair)
    };

    /** The terminal device a descriptor is open on, or 0. */
    inline dev_t deviceOf (int descriptor)
    {
        struct stat status {};
        return ::fstat (descriptor, &status) == 0 ? status.st_rdev : 0;
    }

    /**
        A temporary kernel device tree and device folder laid out as the
        machine's: "sys/devices/<device>/tty/<name>" with a "device" link back
        to its device, "sys/class/tty/<name>" linking to it, and "dev/<name>"
        for the node (a link to a real terminal when the test opens it).
    */
    class DeviceTree
    {
    public:
        SerialDeviceTree get() const
        {
            return { folder.getFolder().getChildFile ("sys"), folder.getFolder().getChildFile ("dev") };
        }

        std::filesystem::path sys() const { return folder.path() / "sys"; }

        /** Writes an attribute file below sys, "devices/usb1/1-1/product". */
        void setAttribute (const std::string& relativePath, const std::string& text) const
        {
            folder.addFile ("sys/" + relativePath, text + "\n");
        }

        /** A USB device folder below sys/devices with a product text (none when empty). */
        void addUsbDevice (const std::string& devicePath, const std::string& product) const
        {
            setAttribute ("devices/" + devicePath + "/idVendor", "0403");

            if (! product.empty())
                setAttribute ("devices/" + devicePath + "/product", product);
        }

        /** A tty with a device behind it at sys/devices/<devicePath>; type is
            the UART type attribute (none when empty). */
        void addTty (const std::string& name, const std::string& devicePath, const std::string& type = {}) const
        {
            namespace fs = std::filesystem;
            const auto device = sys() / "devices" / devicePath;
            const auto ttyFolder = device / "tty" / name;
            fs::create_directories (ttyFolder);
            fs::create_directory_symlink (fs::path ("../.."), ttyFolder / "device");

            if (! type.empty())
                folder.addFile (fs::relative (ttyFolder / "type", folder.path()).string(), type + "\n");

            addClassEntry (name, ttyFolder);
        }

        /** A tty without a device, as virtual terminals are. */
        void addVirtualTty (const std::string& name) const
        {
            const auto ttyFolder = sys() / "devices" / "virtual" / "tty" / name;
            std::filesystem::create_directories (ttyFolder);
            addClassEntry (name, ttyFolder);
        }

        /** Makes dev/<name> lead to the terminal at target. */
        void addNode (const std::string& name, const std::string& target) const
        {
            std::filesystem::create_directories (folder.path() / "dev");
            std::filesystem::create_symlink (target, folder.path() / "dev" / name);
        }

        juce::String nodePath (const std::string& name) const
        {
            return get().deviceFolder.getChildFile (name).getFullPathName();
        }

    private:
        void addClassEntry (const std::string& name, const std::filesystem::path& ttyFolder) const
        {
            namespace fs = std::filesystem;
            const auto classFolder = sys() / "class" / "tty";
            fs::create_directories (classFolder);
            fs::create_directory_symlink (fs::relative (ttyFolder, classFolder), classFolder / name);
        }

        XTemporaryFolder folder;
    };

    /**
        Runs body in a forked child and returns its exit code (-1 when it did
        not exit by itself within 10 s; it is then killed). For checks that
        change what the whole process is, such as its session.
    */
    inline int runInChild (const std::function<int()>& body)
    {
        const pid_t child = ::fork();

        if (child == 0)
            ::_exit (body());

        if (child < 0)
            return -1;

        int status = 0;
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (::waitpid (child, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                return -1;
            }

            juce::Thread::sleep (5);
        }

        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
}
