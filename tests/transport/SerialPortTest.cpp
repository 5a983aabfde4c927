/*
 * Tests how a serial port finds its device from a description, opens it exclusively and sets the
 * line. Each test builds a device tree whose listed names lead to the slave sides of
 * pseudo-terminals, so real termios and ioctl calls run without hardware. The port changes the
 * terminal through its own descriptor, and the test looks at the same terminal through the pair's
 * descriptor. The tree and the pairs are declared before the port, so they outlive it. Checks that
 * change a privilege or the session run in a child process, whose result tells which step failed.
 */
#include "XLogCapture.h"
#include "XSerialTestHelpers.h"

#include "foundation/XLog.h"
#include "transport/XSerialPort.h"
#include "transport/XSerialTermios.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>

#include <memory>

using XSerialTest::DeviceTree;
using XSerialTest::PtyPair;

namespace
{
    /** A tree listing one USB port per name, each leading to a pseudo-terminal of its own. */
    struct ListedPorts
    {
        explicit ListedPorts (std::initializer_list<std::string> names)
        {
            int index = 0;

            for (const auto& name : names)
            {
                const auto device = "usb1/1-" + std::to_string (++index);
                tree.addUsbDevice (device, "USB Serial Port");
                // The first device is usb1/1-1, and substr (5) drops "usb1/" to leave 1-1, so COM3
                // as first name is listed at usb1/1-1/1-1:1.0/COM3.
                tree.addTty (name, device + "/" + device.substr (5) + ":1.0/" + name);
                // The pair has to exist before the next step, which needs the path of its slave
                // side as the target of the node.
                ptys[name] = std::make_unique<PtyPair>();
                tree.addNode (name, ptys[name]->slavePath);
            }
        }

        DeviceTree tree;
        std::map<std::string, std::unique_ptr<PtyPair>> ptys;
    };

    termios settingsOf (int descriptor)
    {
        // Zeroed first, so a descriptor that cannot be read gives all-zero settings instead of
        // indeterminate ones.
        termios settings {};
        ::tcgetattr (descriptor, &settings);
        return settings;
    }

    /** Leaves the terminal with no start and stop characters, which turns software flow off. */
    void clearFlowCharacters (int descriptor)
    {
        // The current settings are read first and written back whole, so nothing but the two
        // characters changes.
        auto settings = settingsOf (descriptor);
        settings.c_cc[VSTART] = 0;
        settings.c_cc[VSTOP] = 0;
        ::tcsetattr (descriptor, TCSANOW, &settings);
    }
}

//==============================================================================
TEST (SerialPort, DeviceNamesComeFromTheDescription)
{
    struct Case { const char* name; const char* description; const char* deviceName; };

    // An empty device name means that the description names no port. The letters COM alone are not
    // enough: in "USB-COM Adapter (ttyACM1)" no number follows them, and the tty name is the one
    // taken.
    const Case cases[] {
        { "COM port", "USB Serial Port (COM3)", "COM3" },
        { "two-digit COM port", "USB Serial Port (COM12)", "COM12" },
        { "COM is matched in capitals only", "Prolific Comm Port (COM7)", "COM7" },
        { "COM without brackets", "COM4", "COM4" },
        { "tty name", "USB Serial Port (ttyUSB0)", "ttyUSB0" },
        { "tty name after a product naming COM", "USB-COM Adapter (ttyACM1)", "ttyACM1" },
        { "neither", "USB Serial Port", "" },
        { "brackets without a tty or COM name", "Modem (usb0)", "" },
        { "empty", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XSerialPort::deviceNameFromDescription (c.description), juce::String (c.deviceName)) << c.name;
}

TEST (SerialPort, OpensTheListedPortTheDescriptionNamesAndNothingElse)
{
    ListedPorts listed { "COM3", "COM12", "ttyUSB0" };

    // A null "opens" means that the constructor has to leave the port without a handle.
    struct Case { const char* name; const char* description; const char* opens; };

    const Case cases[] {
        { "(COM3)", "USB Serial Port (COM3)", "COM3" },
        { "(COM12)", "USB Serial Port (COM12)", "COM12" },
        { "(ttyUSB0)", "USB Serial Port (ttyUSB0)", "ttyUSB0" },
        { "a name not in the list", "USB Serial Port (ttyUSB9)", nullptr },
        { "a description without a name", "USB Serial Port", nullptr },
    };

    for (const auto& c : cases)
    {
        // The constructor itself looks up the name and opens the port, so each case needs a new
        // object.
        XSerialPort port (c.description, {}, listed.tree.get());

        if (c.opens == nullptr)
        {
            EXPECT_FALSE (port.hasHandle()) << c.name;
            // The checks below build strings from c.opens, which must not be null there.
            continue;
        }

        ASSERT_TRUE (port.hasHandle()) << c.name;
        EXPECT_EQ (port.getPath(), juce::String (c.opens)) << c.name;
        // The path shows only which name was chosen; comparing the devices shows that the handle
        // really is on the pseudo-terminal behind that name.
        EXPECT_EQ (XSerialTest::deviceOf (port.getHandle()), listed.ptys[c.opens]->slaveDevice()) << c.name;
    }
}

TEST (SerialPort, RefusesNamesThatReachOutsideTheDeviceFolder)
{
    ListedPorts listed { "ttyUSB0" };
    XSerialPort port ("USB Serial Port (ttyUSB0)", {}, listed.tree.get());
    // The port is open before the first refused name, so the loop also shows that a refused open
    // gives up the terminal held until then.
    ASSERT_TRUE (port.hasHandle());

    // Both ".." and "tty.." hold no slash, so a check for slashes alone would let them through.
    const char* const names[] {
        "../dev/ttyUSB0",
        "ttyUSB0/..",
        "..",
        "/dev/ttyUSB0",
        "tty..",
    };

    for (const auto* name : names)
    {
        // A capture for each name, so that a message logged for an earlier name cannot satisfy the
        // check.
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (port.XopenPort (name)) << name;
        EXPECT_FALSE (port.hasHandle()) << name;
        EXPECT_TRUE (log.hasMessage ("XSerialPort::XopenPort: \"" + juce::String (name) + "\" is not a device name")) << name;
    }

    XLogCapture log (XUtility::XlogError);
    // This name is well formed but not in the tree, so it is refused at a later step and with
    // another message than the names above.
    EXPECT_FALSE (port.XopenPort ("ttyUSB9"));
    EXPECT_TRUE (log.hasMessage ("XSerialPort::XopenPort: ttyUSB9 is not a listed serial port"));
    // No port is open after the refusals, so even the default settings are refused.
    EXPECT_FALSE (port.XsetConfig ({}));
}

TEST (SerialPort, HoldsTheTerminalExclusivelyUntilItCloses)
{
    ListedPorts listed { "ttyUSB0" };
    // The exclusive flag belongs to the terminal, not to one descriptor, so this second descriptor
    // can see it and can still ask for it after the port has closed its own.
    const int testSide = listed.ptys["ttyUSB0"]->slave;

    {
        XSerialPort port ("USB Serial Port (ttyUSB0)", {}, listed.tree.get());
        ASSERT_TRUE (port.hasHandle());

        int exclusive = 0;
        ASSERT_EQ (::ioctl (testSide, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ (exclusive, 1);

        // This descriptor of the test keeps the terminal alive, and Linux keeps the exclusive flag
        // as long as the terminal lives. Closing the handle alone would leave the flag on, so the
        // port has to clear it itself.
        port.XclosePort();
        EXPECT_FALSE (port.hasHandle());
        ASSERT_EQ (::ioctl (testSide, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ (exclusive, 0);

        // Opening again takes it again.
        ASSERT_TRUE (port.XopenPort ("ttyUSB0"));
        ASSERT_EQ (::ioctl (testSide, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ (exclusive, 1);
    }

    // Starts at 1 so that the 0 expected below can only come from the ioctl. The port was open
    // when its scope ended, so here the destructor has released the terminal.
    int exclusive = 1;
    ASSERT_EQ (::ioctl (testSide, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ (exclusive, 0);
}

TEST (SerialPortSession, ASecondOpenerWithoutPrivilegeIsRefused)
{
    ListedPorts listed { "ttyUSB0" };
    const auto tree = listed.tree.get();

    // The child's result names the step that failed: 10 and 11 for dropping the privilege, 12 for
    // the first open, 13 if the second opener was let in, 14 if the port could not be opened after
    // the close. 0 means that all went as expected.
    const int outcome = XSerialTest::runInChild ([&]
    {
        // A privileged process passes an exclusive terminal: drop the privilege.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        // Version 3 of the interface splits the 64 capability bits over two structures of 32 bits
        // each, so the kernel fills two of them.
        __user_cap_data_struct capabilities[2] {};

        if (::syscall (SYS_capget, &header, capabilities) != 0)
            return 10;

        // CAP_SYS_ADMIN is 21, which gives structure 0 and bit 21. Only the effective set is
        // changed, as that is the one the kernel checks.
        capabilities[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));

        if (::syscall (SYS_capset, &header, capabilities) != 0)
            return 11;

        XSerialPort first ("USB Serial Port (ttyUSB0)", {}, tree);

        if (! first.hasHandle())
            return 12;

        XSerialPort second ("USB Serial Port (ttyUSB0)", {}, tree);

        if (second.hasHandle())
            return 13;

        first.XclosePort();
        // The third open shows that the second was refused because the first held the terminal,
        // not because the child had lost the right to open it.
        XSerialPort third ("USB Serial Port (ttyUSB0)", {}, tree);
        return third.hasHandle() ? 0 : 14;
    });

    EXPECT_EQ (outcome, 0);
}

TEST (SerialPortSession, OpeningNeverMakesThePortTheControllingTerminal)
{
    ListedPorts listed { "ttyUSB0" };
    const auto tree = listed.tree.get();

    const int outcome = XSerialTest::runInChild ([&]
    {
        // A session leader without a terminal takes the first one it opens, unless told not to.
        if (::setsid() < 0)
            return 10;

        XSerialPort port ("USB Serial Port (ttyUSB0)", {}, tree);

        if (! port.hasHandle())
            return 11;

        // TIOCGSID succeeds on this terminal only if it is the caller's controlling terminal, so
        // here success of the call is the failure, reported as 12.
        pid_t session = 0;
        return ::ioctl (port.getHandle(), TIOCGSID, &session) == 0 ? 12 : 0;
    });

    EXPECT_EQ (outcome, 0);
}

//==============================================================================
namespace
{
    struct SettingsCase
    {
        const char* name;
        // In order: baud rate, data bits, parity, stop bits and flow control. The last three are
        // codes, not amounts: stop bits 0 and 3 both mean one, 1 means one and a half and 2 means
        // two.
        XSerialPortConfig config;
        speed_t speed;
        tcflag_t characterSize;
        tcflag_t controlSet;       // flags that must be on in c_cflag
        tcflag_t inputSet;         // flags that must be on in c_iflag
    };

    // The masks cover every flag a case may set. A flag in the mask but not in the case's own set
    // has to be off, which catches flags left over from the case before.
    constexpr tcflag_t controlChecked = PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    constexpr tcflag_t inputChecked = INPCK | IXON | IXOFF;

    // The pseudo-terminal keeps everything but the character size and the parity enable.
    constexpr tcflag_t keptByPty = controlChecked & ~(tcflag_t) PARENB;

    // With CMSPAR on, PARODD chooses mark parity and its absence space parity. CSTOPB stands for
    // two stop bits, but for one and a half when the character has five data bits, so both cases
    // expect the same flag.
    const SettingsCase settingsCases[] {
        { "9600 8N1", { 9600, 8, 0, 0, 0 }, B9600, CS8, 0, 0 },
        { "115200 7 data bits", { 115200, 7, 0, 0, 0 }, B115200, CS7, 0, 0 },
        { "parity 1 odd", { 115200, 8, 1, 0, 0 }, B115200, CS8, PARENB | PARODD, INPCK },
        { "parity 2 even", { 115200, 8, 2, 0, 0 }, B115200, CS8, PARENB, INPCK },
        { "parity 3 space", { 115200, 8, 3, 0, 0 }, B115200, CS8, PARENB | CMSPAR, INPCK },
        { "parity 4 mark", { 115200, 8, 4, 0, 0 }, B115200, CS8, PARENB | CMSPAR | PARODD, INPCK },
        { "parity 5 none", { 115200, 8, 5, 0, 0 }, B115200, CS8, 0, 0 },
        { "stop bits 2", { 57600, 8, 0, 2, 0 }, B57600, CS8, CSTOPB, 0 },
        { "stop bits 1.5 with 5 data bits", { 1200, 5, 0, 1, 0 }, B1200, CS5, CSTOPB, 0 },
        { "stop bits 3 one", { 115200, 8, 0, 3, 0 }, B115200, CS8, 0, 0 },
        { "flow 1 hardware", { 115200, 8, 0, 0, 1 }, B115200, CS8, CRTSCTS, 0 },
        { "flow 2 software", { 115200, 8, 0, 0, 2 }, B115200, CS8, 0, IXON | IXOFF },
        { "flow 3 none", { 115200, 8, 0, 0, 3 }, B115200, CS8, 0, 0 },
    };

    void expectRaw (const termios& settings, const char* name)
    {
        EXPECT_EQ (settings.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u) << name;
        EXPECT_EQ (settings.c_oflag & OPOST, 0u) << name;
        EXPECT_EQ (settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u) << name;
        // CREAD turns the receiver on, and CLOCAL makes the terminal ignore the modem lines, so a
        // missing carrier does not matter.
        EXPECT_EQ (settings.c_cflag & (CREAD | CLOCAL), (tcflag_t) (CREAD | CLOCAL)) << name;
        // With VMIN and VTIME both 0 a read returns at once with what is there, even if that is
        // nothing.
        EXPECT_EQ (settings.c_cc[VMIN], 0) << name;
        EXPECT_EQ (settings.c_cc[VTIME], 0) << name;
    }
}

TEST (SerialPort, SetsTheLineAsConfiguredInRawMode)
{
    ListedPorts listed { "ttyUSB0" };
    XSerialPort port ("USB Serial Port (ttyUSB0)", {}, listed.tree.get());
    ASSERT_TRUE (port.hasHandle());

    // One port through every case in turn, so that each case also clears what the one before set.
    for (const auto& c : settingsCases)
    {
        // A new Linux terminal already has 0x11 and 0x13 as its flow characters. Clearing them
        // first makes the checks at the end of the loop show that the configuration put them
        // there.
        clearFlowCharacters (listed.ptys["ttyUSB0"]->slave);
        // The settings are checked twice: as built in memory, where every flag can be seen, and as
        // read back from the terminal, which does not keep the character size and the parity
        // enable.
        auto built = settingsOf (port.getHandle());
        ASSERT_TRUE (XUtility::makeSerialTermios (built, c.config).wasOk()) << c.name;

        EXPECT_EQ (cfgetospeed (&built), c.speed) << c.name;
        EXPECT_EQ (cfgetispeed (&built), c.speed) << c.name;
        EXPECT_EQ (built.c_cflag & CSIZE, c.characterSize) << c.name;
        EXPECT_EQ (built.c_cflag & controlChecked, c.controlSet) << c.name;
        EXPECT_EQ (built.c_iflag & inputChecked, c.inputSet) << c.name;
        expectRaw (built, c.name);

        ASSERT_TRUE (port.XsetConfig (c.config)) << c.name;
        const auto applied = settingsOf (listed.ptys["ttyUSB0"]->slave);

        EXPECT_EQ (cfgetospeed (&applied), c.speed) << c.name;
        EXPECT_EQ (applied.c_cflag & keptByPty, c.controlSet & keptByPty) << c.name;
        EXPECT_EQ (applied.c_iflag & inputChecked, c.inputSet) << c.name;
        expectRaw (applied, c.name);

        if (c.config.flowControl == 2)
        {
            // 0x11 and 0x13 are the usual XON and XOFF characters.
            EXPECT_EQ (built.c_cc[VSTART], 0x11) << c.name;
            EXPECT_EQ (built.c_cc[VSTOP], 0x13) << c.name;
            EXPECT_EQ (applied.c_cc[VSTART], 0x11) << c.name;
            EXPECT_EQ (applied.c_cc[VSTOP], 0x13) << c.name;
        }
    }
}

TEST (SerialPort, RefusesSettingsTheLineCannotTakeAndKeepsTheOldOnes)
{
    ListedPorts listed { "ttyUSB0" };
    // Two stop bits and 9600 differ from the refused settings below, so a refusal that had changed
    // part of the line would show in the speed or in CSTOPB.
    XSerialPort port ("USB Serial Port (ttyUSB0)", { 9600, 8, 0, 2, 0 }, listed.tree.get());
    ASSERT_TRUE (port.hasHandle());

    const auto before = settingsOf (port.getHandle());
    ASSERT_EQ (cfgetospeed (&before), (speed_t) B9600);

    struct Case { const char* name; XSerialPortConfig config; };

    // Baud rate 0 needs a refusal of its own: termios does have a B0, but it means hanging up the
    // line.
    const Case cases[] {
        { "stop bits 1.5 with 8 data bits", { 115200, 8, 0, 1, 0 } },
        { "stop bits 1.5 with 6 data bits", { 115200, 6, 0, 1, 0 } },
        { "4 data bits", { 115200, 4, 0, 0, 0 } },
        { "9 data bits", { 115200, 9, 0, 0, 0 } },
        { "a baud rate that is no standard speed", { 12345, 8, 0, 0, 0 } },
        { "baud rate 0", { 0, 8, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // Captures from the debug level on, to show that a refusal is told by the return value
        // alone and logs nothing.
        XLogCapture log (XUtility::XlogDebug);
        EXPECT_FALSE (port.XsetConfig (c.config)) << c.name;
        EXPECT_EQ (log.getLines().size(), 0) << c.name;

        const auto after = settingsOf (port.getHandle());
        EXPECT_EQ (cfgetospeed (&after), (speed_t) B9600) << c.name;
        EXPECT_EQ (after.c_cflag, before.c_cflag) << c.name;
        EXPECT_EQ (after.c_iflag, before.c_iflag) << c.name;
    }

    port.XclosePort();
    EXPECT_FALSE (port.XsetConfig ({}));
}
