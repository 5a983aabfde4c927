#pragma once

#include <juce_core/juce_core.h>

/**
    The line settings a serial port is opened with; a plain record the caller
    fills and passes to XSerialPort. The defaults are the usual maintenance
    line: 115200 baud, 8 data bits, no parity, one stop bit, no flow control.
*/
struct XSerialPortConfig
{
    int baudRate = 115200;
    juce::uint8 dataBits = 8;

    /** 1 odd, 2 even, 3 space, 4 mark, any other value none. */
    int parity = 0;

    /** 1 one and a half, 2 two, any other value one. */
    int stopBits = 0;

    /** 1 hardware (RTS/CTS), 2 software (XON/XOFF), any other value none. */
    int flowControl = 0;
};
