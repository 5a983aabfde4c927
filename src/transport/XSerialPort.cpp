/*
 * Turns a port description into an open, exclusive and configured descriptor, and guards how long
 * it lives. The description yields a device name, the name is looked up in a freshly built port
 * list, and the descriptor goes into the atomic handle only once it is open and exclusive. The
 * line settings follow as a second step, which can fail while the port stays open. Closing takes
 * the write side of the lock that withHandle holds for reading, so no stream call is running on a
 * descriptor when it is closed.
 */
#include "transport/XSerialPort.h"

#include "foundation/XLog.h"
#include "transport/XSerialTermios.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace
{
    juce::String systemError()
    {
        return std::error_code (errno, std::generic_category()).message();
    }

    bool isPlainName (const juce::String& name)
    {
        return name.isNotEmpty() && ! name.containsChar ('/') && ! name.contains ("..");
    }

    juce::String listedPathOf (const juce::StringPairArray& ports, const juce::String& deviceName)
    {
        // Compares the file name of each path, not the key, because the key also carries the
        // product text.
        for (const auto& devicePath : ports.getAllValues())
            if (juce::File (devicePath).getFileName() == deviceName)
                return devicePath;

        return {};
    }
}

//==============================================================================
XSerialPort::XSerialPort (const juce::String& description, const XSerialPortConfig& config, SerialDeviceTree deviceTree)
    : tree (std::move (deviceTree))
{
    if (XopenPort (deviceNameFromDescription (description)))
        XsetConfig (config);
}

XSerialPort::~XSerialPort()
{
    XclosePort();
}

//==============================================================================
juce::String XSerialPort::deviceNameFromDescription (const juce::String& description)
{
    // The last bracket counts, so "Adapter (A) (ttyUSB0)" still gives ttyUSB0.
    const int open = description.lastIndexOfChar ('(');

    if (open >= 0 && description.endsWithChar (')'))
    {
        const auto inBrackets = description.substring (open + 1, description.length() - 1);

        if (inBrackets.startsWith ("tty"))
            return inBrackets;
    }

    const int com = description.indexOf ("COM");

    if (com < 0)
        return {};

    const auto name = description.substring (com, com + 5);
    return name.containsChar (')') ? name.substring (0, 4) : name;
}

//==============================================================================
bool XSerialPort::XopenPort (const juce::String& deviceName)
{
    XclosePort();

    const auto opened = openListedDevice (deviceName);

    if (opened.failed())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XSerialPort::XopenPort: " + opened.getErrorMessage());
        return false;
    }

    path = deviceName;
    return true;
}

juce::Result XSerialPort::openListedDevice (const juce::String& deviceName)
{
    if (! isPlainName (deviceName))
        return juce::Result::fail ("\"" + deviceName + "\" is not a device name");

    // The path that gets opened comes from the list, never from the caller's text.
    const auto devicePath = listedPathOf (XSerialPortList (tree), deviceName);

    if (devicePath.isEmpty())
        return juce::Result::fail (deviceName + " is not a listed serial port");

    // Non-blocking mode keeps the open from waiting for a carrier and lets the reader drain the
    // line until a read comes back empty.
    const int descriptor = ::open (devicePath.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return juce::Result::fail ("cannot open " + devicePath + ": " + systemError());

    if (::ioctl (descriptor, TIOCEXCL) != 0)
    {
        // Build the text before closing: close may change errno, which systemError reads.
        const auto reason = "cannot open " + devicePath + " exclusively: " + systemError();
        ::close (descriptor);
        return juce::Result::fail (reason);
    }

    handle = descriptor;
    return juce::Result::ok();
}

bool XSerialPort::XsetConfig (const XSerialPortConfig& config)
{
    bool applied = false;

    withHandle ([&] (int descriptor)
    {
        termios settings {};

        // Start from the current settings, so that whatever makeSerialTermios does not touch keeps
        // its value.
        if (::tcgetattr (descriptor, &settings) != 0)
            return;

        if (XUtility::makeSerialTermios (settings, config).failed())
            return;

        applied = ::tcsetattr (descriptor, TCSANOW, &settings) == 0;
    });

    return applied;
}

void XSerialPort::XclosePort()
{
    const juce::ScopedWriteLock noStreamInside (closeLock);
    // The exchange makes a repeated close harmless: the destructor finds -1 after an explicit
    // close and returns.
    const int descriptor = handle.exchange (-1);

    if (descriptor < 0)
        return;

    // Exclusivity belongs to the terminal, not to this descriptor: give it back.
    ::ioctl (descriptor, TIOCNXCL);
    ::close (descriptor);
}
