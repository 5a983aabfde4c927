#pragma once

#include <juce_core/juce_core.h>

/**
    Where the serial-port layer looks for ports: the root of the kernel's
    device tree (sysfs) and the folder of device nodes. The defaults are the
    machine's; tests point both at a temporary tree.
*/
struct SerialDeviceTree
{
    juce::File sysfsRoot { "/sys" };
    juce::File deviceFolder { "/dev" };
};

/**
    The machine's serial ports: each key is a port's friendly name, "<product>
    (<tty name>)" such as "USB Serial Port (ttyUSB0)", each value the path of
    its device node in the device folder ("/dev/ttyUSB0").

    A port is a terminal of the sysfs tty class with a device behind it;
    virtual terminals and pseudo-terminals have none and are left out, and so
    are ports whose UART type is unknown (the legacy 8250 entries the kernel
    keeps without a chip behind them). The product text is the product string
    of the USB device the port belongs to, or "Serial Port" when there is
    none. Keys compare without regard to case: ports are taken in the byte
    order of their tty names, and a friendly name seen before keeps its key
    and takes the newer path.

    Any thread; reads files only. A tree that cannot be read gives an empty
    list; nothing is logged.
*/
juce::StringPairArray XSerialPortList (const SerialDeviceTree& tree = {});
