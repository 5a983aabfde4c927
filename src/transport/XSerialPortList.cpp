/*
 * Builds the list of serial ports by walking the tty class folder of a sysfs tree, keeping nothing
 * between calls. Names are collected and sorted first; each is then filtered by its device entry
 * and UART type, and gets a product text found by climbing from the device's real folder. The file
 * system queries take an error code, so a port unplugged midway reads as absent instead of
 * throwing.
 */
#include "transport/XSerialPortList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    const char* const unnamedProduct = "Serial Port";

    // A USB device lies a few folders above its tty; this bounds the walk on odd trees.
    constexpr int maximumProductSearchDepth = 8;

    juce::String readAttribute (const fs::path& file)
    {
        std::error_code error;

        if (! fs::is_regular_file (file, error))
            return {};

        return juce::File (file.string()).loadFileAsString().trim();
    }

    std::vector<std::string> ttyNames (const fs::path& classFolder)
    {
        std::vector<std::string> names;
        std::error_code error;

        // An unreadable folder gives an empty list; an error midway ends the walk with the names
        // found so far.
        for (fs::directory_iterator entry (classFolder, error), end; ! error && entry != end; entry.increment (error))
            names.push_back (entry->path().filename().string());

        std::sort (names.begin(), names.end());
        return names;
    }

    bool hasDevice (const fs::path& ttyFolder)
    {
        std::error_code error;
        return fs::exists (ttyFolder / "device", error);
    }

    // The serial core reports type 0 for a port it found no UART for.
    bool hasUnknownUart (const fs::path& ttyFolder)
    {
        // A tty without a type file reads as empty text and is kept.
        return readAttribute (ttyFolder / "type") == "0";
    }

    bool isInside (const fs::path& folder, const fs::path& root)
    {
        // Purely textual, so both paths must already be canonical. Against "/sys", "/sys/devices"
        // gives "devices" and is inside, while "/" gives ".." and is not.
        const auto relative = folder.lexically_relative (root);
        return ! relative.empty() && *relative.begin() != "..";
    }

    juce::String productText (const fs::path& ttyFolder, const fs::path& root)
    {
        std::error_code error;
        // In sysfs "device" is a link. Resolving it makes parent_path climb the real device tree:
        // from ".../1-2/1-2:1.0/ttyUSB0" two steps up reach "1-2", the USB device with the product
        // string.
        auto folder = fs::canonical (ttyFolder / "device", error);

        for (int depth = 0; ! error && depth < maximumProductSearchDepth && isInside (folder, root); ++depth)
        {
            const auto product = readAttribute (folder / "product");

            if (product.isNotEmpty())
                return product;

            // Stop at the USB device itself: the folders above it are hubs and controllers.
            if (fs::exists (folder / "idVendor", error))
                break;

            folder = folder.parent_path();
        }

        return unnamedProduct;
    }
}

juce::StringPairArray XSerialPortList (const SerialDeviceTree& tree)
{
    juce::StringPairArray ports (true);

    std::error_code error;
    const auto root = fs::canonical (tree.sysfsRoot.getFullPathName().toStdString(), error);

    if (error)
        return ports;

    const auto classFolder = root / "class" / "tty";

    for (const auto& name : ttyNames (classFolder))
    {
        const auto ttyFolder = classFolder / name;

        if (! hasDevice (ttyFolder) || hasUnknownUart (ttyFolder))
            continue;

        const auto ttyName = juce::String (name);
        // The bracketed tty name at the end is what XSerialPort::deviceNameFromDescription takes
        // back out of the key.
        ports.set (productText (ttyFolder, root) + " (" + ttyName + ")",
                   tree.deviceFolder.getChildFile (ttyName).getFullPathName());
    }

    return ports;
}
