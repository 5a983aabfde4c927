#include "XSerialTestHelpers.h"

#include "transport/XSerialPortList.h"

#include <gtest/gtest.h>

#include <map>

using XSerialTest::DeviceTree;

namespace
{
    std::map<juce::String, juce::String> entriesOf (const juce::StringPairArray& ports)
    {
        std::map<juce::String, juce::String> entries;

        for (int i = 0; i < ports.size(); ++i)
            entries[ports.getAllKeys()[i]] = ports.getAllValues()[i];

        return entries;
    }
}

TEST (SerialPortList, ListsTtysWithHardwareBehindThemAsProductAndNameWithTheirDevicePath)
{
    DeviceTree tree;

    // A USB serial adapter: the tty's device is the adapter's port below its interface.
    tree.addUsbDevice ("pci0000:00/usb1", "xHCI Host Controller");
    tree.addUsbDevice ("pci0000:00/usb1/1-1", "USB Serial Port");
    tree.addTty ("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0");

    // A CDC modem: the tty's device is the interface itself.
    tree.addUsbDevice ("pci0000:00/usb1/1-2", "Board CDC");
    tree.addTty ("ttyACM0", "pci0000:00/usb1/1-2/1-2:1.0");

    // A USB device without a product text does not borrow its hub's.
    tree.addUsbDevice ("pci0000:00/usb1/1-3", "");
    tree.addTty ("ttyUSB1", "pci0000:00/usb1/1-3/1-3:1.0/ttyUSB1");

    // A UART on the main board, and the legacy entries the kernel keeps without one.
    tree.addTty ("ttyS0", "pnp0/00:04/00:04:0/00:04:0.0", "4");
    tree.addTty ("ttyS1", "platform/serial8250/serial8250:0/serial8250:0.1", "0");
    tree.addTty ("ttyS2", "platform/serial8250/serial8250:0/serial8250:0.2", "0");

    // Virtual terminals have no device.
    tree.addVirtualTty ("tty0");
    tree.addVirtualTty ("ptmx");

    const auto ports = XSerialPortList (tree.get());

    const std::map<juce::String, juce::String> expected {
        { "USB Serial Port (ttyUSB0)", tree.nodePath ("ttyUSB0") },
        { "Board CDC (ttyACM0)", tree.nodePath ("ttyACM0") },
        { "Serial Port (ttyUSB1)", tree.nodePath ("ttyUSB1") },
        { "Serial Port (ttyS0)", tree.nodePath ("ttyS0") },
    };

    EXPECT_EQ (entriesOf (ports), expected);
    EXPECT_TRUE (tree.nodePath ("ttyUSB0").endsWith ("/dev/ttyUSB0"));
}

TEST (SerialPortList, FriendlyNamesDifferingOnlyInCaseAppearOnceWithTheLaterPath)
{
    DeviceTree tree;
    tree.addUsbDevice ("usb1/1-1", "USB Serial Port");
    tree.addTty ("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
    tree.addUsbDevice ("usb1/1-2", "usb serial port");
    tree.addTty ("ttyusb0", "usb1/1-2/1-2:1.0/ttyusb0");

    const auto ports = XSerialPortList (tree.get());

    ASSERT_EQ (ports.size(), 1);
    EXPECT_EQ (ports.getAllKeys()[0], "USB Serial Port (ttyUSB0)");
    EXPECT_EQ (ports.getAllValues()[0], tree.nodePath ("ttyusb0"));
    EXPECT_EQ (ports["usb serial port (TTYUSB0)"], tree.nodePath ("ttyusb0"));
}

TEST (SerialPortList, ATreeWithoutTerminalsGivesAnEmptyList)
{
    DeviceTree tree;
    EXPECT_EQ (XSerialPortList (tree.get()).size(), 0);

    tree.addVirtualTty ("tty1");
    EXPECT_EQ (XSerialPortList (tree.get()).size(), 0);
}
