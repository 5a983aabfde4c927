/*
 * Answers lookups in the protocol's two fixed tables, by index and, for targets, by key. The
 * command words sit in a constant array whose position is the command number. The target paths are
 * generated into a list on first use, and each is hashed with XcomputeTargetKey into a map from
 * key to row. A caller turns a path into its index by hashing the path's bytes and passing the key
 * to XfindTargetByKey. Row order is the numbering itself, so moving a row renumbers what follows
 * it.
 */
#include "transport/rack/XDravikTables.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
    struct CommandRow
    {
        const char* word;
        XDravikTables::XValueKind kind;
    };

    // A row's position must equal its XDravikCommand value: "Get" is row 7 because
    // XdravikCommandGet is 7. The array size is fixed, so an extra row does not compile, but a
    // missing one does: the last row then has a null word, on which XgetCommandWordLength must not
    // be called.
    constexpr CommandRow commandRows[XDravikTables::XnumberOfCommands] = {
        { "*",            XDravikTables::XkindNone },
        { "Ok",           XDravikTables::XkindNumeric },
        { "Error",        XDravikTables::XkindNumeric },
        { "KeepAlive",    XDravikTables::XkindNumeric },
        { "DevInfo",      XDravikTables::XkindString },
        { "HeartBeat",    XDravikTables::XkindString },
        { "ProjectGroup", XDravikTables::XkindBinary },
        { "Get",          XDravikTables::XkindNumeric },
        { "GetStr",       XDravikTables::XkindString },
        { "Set",          XDravikTables::XkindNumeric },
        { "SetStr",       XDravikTables::XkindString },
        { "Subscribe",    XDravikTables::XkindNumeric },
        { "Unsubscribe",  XDravikTables::XkindNumeric },
        { "Update",       XDravikTables::XkindNumeric },
        { "UpdateStr",    XDravikTables::XkindString },
        { "Upload",       XDravikTables::XkindBinary },
        { "Download",     XDravikTables::XkindBinary },
        { "GetFileInfo",  XDravikTables::XkindString },
        { "UploadFile",   XDravikTables::XkindBinary },
        { "DownloadFile", XDravikTables::XkindBinary },
        { "DeleteFile",   XDravikTables::XkindString },
        { "Lock",         XDravikTables::XkindNumeric },
        { "Unlock",       XDravikTables::XkindNumeric },
        { "Run",          XDravikTables::XkindString },
        { "Reset",        XDravikTables::XkindString },
        { "SetEthernet",  XDravikTables::XkindString },
    };

    /** The target rows in table order, the numbered families written out. */
    std::vector<std::string> makeTargetRows()
    {
        std::vector<std::string> rows;
        rows.reserve (XDravikTables::XnumberOfTargets);

        const auto add = [&rows] (std::initializer_list<const char*> texts)
        {
            for (auto* text : texts)
                rows.emplace_back (text);
        };

        // Numbers start at 1 and have no leading zeros, so a count of 24 gives the suffixes "1" to
        // "24".
        const auto addNumbered = [&rows] (const char* prefix, int count)
        {
            for (int n = 1; n <= count; ++n)
                rows.push_back (std::string (prefix) + std::to_string (n));
        };

        add ({ "/Int/SrcMac", "/Int/DestMac", "/Int/Error", "/Int/TcpTest", "/Int/UdpTest", "/Int/UdpTestResp",
               "/Sys/Status", "/Sys/Ip", "/Sys/Gateway", "/Sys/Subnet", "/Sys/Dhcp", "/Sys/CtrlPort",
               "/Sys/UpdatePort", "/Sys/Mac", "/Sys/Version", "/Sys/NetworkConfig",
               "/Sys/Dante1/Mac", "/Sys/Dante1/Ip", "/Sys/Dante1/Gateway", "/Sys/Dante1/Subnet", "/Sys/Dante1/Dhcp",
               "/Sys/Dante2/Mac", "/Sys/Dante2/Ip", "/Sys/Dante2/Gateway", "/Sys/Dante2/Subnet", "/Sys/Dante2/Dhcp",
               "/Sys/Clock", "/Sys/TimeZone", "/Sys/NTPEnable", "/Sys/DNSIp",
               "/Dev/Model", "/Dev/Name", "/Dev/Flash", "/Dev/Mute", "/Dev/CurrentPreset", "/Dev/Password",
               "/Dev/Firmware", "/Dev/Netlist/Hash", "/Dev/Netlist/Size", "/Dev/Netlist", "/Dev/Schematic/Hash",
               "/Dev/Schematic/Size", "/Dev/Schematic", "/Dev/PresetMask", "/Dev/PresetInfo", "/Dev/3rdPartyConfig",
               "/Dev/CurrentValue", "/Dev/Initialize", "/Dev/ClearData", "/Dev/FirmwareRun", "/Dev/NetlistInit",
               "/Dev/NetlistRun", "/Dev/Reset", "/Dev/SamplingRate", "/Dev/PowerOnPreset", "/Dev/ProjectID",
               "/Dev/GroupID", "/Dev/PresetUpdate", "/Dev/PresetDelete", "/Dev/Scheduler/Enable",
               "/Dev/Controller/Enable", "/Dev/SelectedPresetNum", "/Dev/SelectedPresetName",
               "/Dev/ActivePresetName", "/Dev/SlotInfo", "/Dev/TimeoutDisplay", "/Dev/TimeoutMainmenu",
               "/Dev/AutoLock", "/Dev/VekSettings", "/Dev/GPIO/Logic", "/Dev/GPIO/Voltage", "/Dev/CardID/Dante" });
        // The 72 texts above take indices 0 to 71, so "/Dev/CardID/1" is 72 and "/Dev/CardID/24"
        // is 95. Changing a count here shifts the index of every later row.
        addNumbered ("/Dev/CardID/", 24);
        add ({ "/Dev/MainBoardVersion" });
        addNumbered ("/Dev/CardVersion/", 24);
        // The main board row is 96 and the card versions are 97 to 120, so preset n has index 120
        // + n, up to 320 for preset 200.
        addNumbered ("/Dev/Preset/", 200);
        addNumbered ("/CPU/Logic/Input/", 8);
        addNumbered ("/CPU/Logic/Output/", 8);
        addNumbered ("/CPU/Logic/ControlIn/", 128);
        addNumbered ("/CPU/Logic/ControlOut/", 128);
        addNumbered ("/CPU/Logic/PresetTrigger/", 4);
        addNumbered ("/CPU/Serial/Input/", 24);
        addNumbered ("/CPU/Serial/Output/", 24);
        add ({ "/CPU/ProjectGroupList", "/CPU/File/Upload", "/CPU/File/Download", "/CPU/File/Info",
               "/CPU/File/Delete" });
        addNumbered ("/CPU/Input/SP/", 4);
        addNumbered ("/CPU/Input/Clip/", 4);
        addNumbered ("/CPU/Output/SP/", 4);
        addNumbered ("/CPU/Output/Clip/", 4);
        add ({ "/CPU/Mips/Overflow/1", "/CPU/Mips/Overflow/2", "/CPU/PMDA/Used/1", "/CPU/PMDA/Used/2",
               "/CPU/DMDA/Used/1", "/CPU/DMDA/Used/2", "/CPU/ExtMem/Used/1", "/CPU/ExtMem/Used/2",
               "/CPU/Temperature", "/CPU/DspErr/Write" });

        // The range checks of the lookups compare with the constant, not with the size of this
        // list, so a shorter list would let them read past its end. The assertion checks this in
        // debug builds only.
        jassert ((int) rows.size() == XDravikTables::XnumberOfTargets);
        return rows;
    }

    // Keeps the paths for index lookups beside a map from each path's key back to its index. The
    // rows are declared first because the constructor fills the map from them.
    struct TargetTable
    {
        TargetTable() : rows (makeTargetRows())
        {
            // Emplace keeps the entry already present, so if two rows ever had the same key, the
            // lower index would be the one found.
            for (size_t i = 0; i < rows.size(); ++i)
                indexByKey.emplace (XDravikTables::XcomputeTargetKey (rows[i].data(), (int) rows[i].size()), (int) i);
        }

        std::vector<std::string> rows;
        std::unordered_map<juce::uint64, int> indexByKey;
    };

    // Built on first use (thread-safe static initialisation), never changed afterwards.
    const TargetTable& targetTable()
    {
        static const TargetTable table;
        return table;
    }

    // Index 0 counts as valid here; its row supplies "*" and XkindNone, so the callers need no
    // special case for it.
    bool isCommandIndex (int command) noexcept
    {
        return command >= 0 && command < XDravikTables::XnumberOfCommands;
    }
}

namespace XDravikTables
{
    // The pointer refers to a string literal and stays valid for the whole run.
    const char* XgetCommandWord (int command)
    {
        return isCommandIndex (command) ? commandRows[command].word : nullptr;
    }

    int XgetCommandWordLength (int command)
    {
        return isCommandIndex (command) ? (int) std::char_traits<char>::length (commandRows[command].word) : 0;
    }

    XValueKind XgetCommandKind (int command)
    {
        return isCommandIndex (command) ? commandRows[command].kind : XkindNone;
    }

    int XgetLongestCommandWordLength()
    {
        // Computed by the first call and kept, since the command table is constant; the
        // initialisation of a local static is thread-safe.
        static const int longest = []
        {
            int result = 0;

            for (int i = 0; i < XnumberOfCommands; ++i)
                result = juce::jmax (result, XgetCommandWordLength (i));

            return result;
        }();

        return longest;
    }

    const char* XgetTargetText (int targetIndex)
    {
        if (targetIndex < 0 || targetIndex >= XnumberOfTargets)
            return nullptr;

        // The pointer stays valid after the call because the table is static and its strings are
        // not modified once built.
        return targetTable().rows[(size_t) targetIndex].c_str();
    }

    int XgetTargetLength (int targetIndex)
    {
        if (targetIndex < 0 || targetIndex >= XnumberOfTargets)
            return 0;

        return (int) targetTable().rows[(size_t) targetIndex].size();
    }

    // Runs while the target table is being constructed, so it must not call anything that uses
    // targetTable(): that would enter the static's initialisation again. Null text or a length of
    // zero or less gives key 0.
    juce::uint64 XcomputeTargetKey (const void* text, int length)
    {
        juce::uint64 key = 0;

        if (text == nullptr || length <= 0)
            return key;

        auto* p = static_cast<const juce::uint8*> (text);
        auto* const end = p + length;

        // Decodes as juce::CharPointer_UTF8::getAndAdvance does, without reading past the end.
        while (p < end)
        {
            juce::uint32 n = *p++;

            // A byte below 0x80 is a code point by itself. Otherwise the leading one bits tell how
            // many bytes follow: 0xC3 has one after the top bit, so one byte follows and the mask
            // becomes 0x3f, leaving 3. A following 0xA9 then gives 3 * 64 + 41 = 233.
            if ((n & 0x80) != 0)
            {
                juce::uint32 mask = 0x7f;
                juce::uint32 bit = 0x40;
                int extraBytes = 0;

                // The bound on bit stops after 0x10, so at most three further bytes are expected,
                // the longest UTF-8 sequence being four bytes.
                while ((n & bit) != 0 && bit > 0x8)
                {
                    mask >>= 1;
                    ++extraBytes;
                    bit >>= 1;
                }

                n &= mask;

                // Stops early at the end of the bytes or at a byte that is not a continuation
                // byte; that byte is left for the next round of the outer loop, which decodes it
                // as a new code point.
                for (; extraBytes > 0 && p < end && (*p & 0xc0) == 0x80; --extraBytes)
                    n = (n << 6) | (juce::uint32) (*p++ & 0x3f);
            }

            // Order counts in the key: "/S" gives 47 * 101 + 83 = 4830, and a following "y" gives
            // 4830 * 101 + 121 = 487951. Unsigned arithmetic makes the wrap at 64 bits well
            // defined.
            key = key * 101 + (juce::uint64) n;
        }

        return key;
    }

    // Only the key is compared, not the text it came from. The not-found result is one past the
    // last row, so callers must test for it before using it as an index.
    int XfindTargetByKey (juce::uint64 key)
    {
        const auto& index = targetTable().indexByKey;
        const auto found = index.find (key);
        return found != index.end() ? found->second : XnumberOfTargets;
    }
}
