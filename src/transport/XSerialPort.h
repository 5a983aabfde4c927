#pragma once

#include "transport/XSerialPortConfig.h"
#include "transport/XSerialPortList.h"

#include <atomic>

/**
    One open serial port: picks a listed port by its friendly name, opens it
    and sets its line. The input and output streams read and write through it
    on their own threads.

    Only ports in the current XSerialPortList are opened, exclusively (no
    second opener gets in; the kernel lets a privileged process through
    anyway), non-blocking, and never as the process's controlling terminal.

    Ownership: the caller owns the port and the streams over it, and deletes
    the streams first. Without a handle after construction the port is of no
    use: the caller deletes it and reports the failure in its own way.

    Thread: construct, open, configure and close on one thread; the streams
    use the handle from theirs through withHandle, and a close waits until no
    stream is inside a system call on it, so no stream ever reaches a handle
    that was closed and handed to another file. An open failure is returned as
    false with an error line; a configuration failure as false alone.
*/
class XSerialPort final
{
public:
    /** Derives the device name from the description (see
        deviceNameFromDescription), opens it and, when that succeeds, applies
        the configuration. The tree says where ports are listed. */
    XSerialPort (const juce::String& description, const XSerialPortConfig& config, SerialDeviceTree tree = {});

    /** Closes the handle when open. */
    ~XSerialPort();

    //==============================================================================
    /** Opens the listed port whose tty name is deviceName, closing any port
        open before. False, with an error line, for a name holding "/" or
        "..", a name the current list does not hold, and a device that cannot
        be opened or made exclusive; the handle then stays empty. */
    bool XopenPort (const juce::String& deviceName);

    /** Sets the line: raw mode with the configured speed, character size,
        parity, stop bits and flow control (see XUtility::makeSerialTermios).
        False, not logged, without a handle, for settings the line cannot take
        and when the system refuses them. */
    bool XsetConfig (const XSerialPortConfig& config);

    /** Closes the handle and clears it; the streams' threads then end. Waits
        for a stream's system call in progress (at most about 100 ms). */
    void XclosePort();

    //==============================================================================
    /** The device name of a port description. A description ending in a tty
        name in brackets, "USB Serial Port (ttyUSB0)", gives that name.
        Otherwise the five characters from the first "COM" on, cut to four
        when they hold ")": "(COM3)" gives COM3 and "(COM12)" COM12. Empty
        when the description holds neither. */
    static juce::String deviceNameFromDescription (const juce::String& description);

    /** The open file descriptor, or -1 when there is none. */
    int getHandle() const noexcept { return handle.load(); }

    bool hasHandle() const noexcept { return getHandle() >= 0; }

    /** The device name that was last opened, "ttyUSB0" or "COM3". */
    const juce::String& getPath() const noexcept { return path; }

    /** Calls function (int descriptor) while the port is open, keeping a
        close from happening until it returns; false, without calling, when
        the port has no handle. Any thread; the function must not close the
        port and should return within about 100 ms. */
    template <typename Function>
    bool withHandle (Function&& function) const
    {
        const juce::ScopedReadLock use (closeLock);
        const int descriptor = handle.load();

        if (descriptor < 0)
            return false;

        function (descriptor);
        return true;
    }

private:
    juce::Result openListedDevice (const juce::String& deviceName);

    std::atomic<int> handle { -1 };
    juce::String path;
    const SerialDeviceTree tree;
    mutable juce::ReadWriteLock closeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSerialPort)
};
