#pragma once

#include "transport/XSerialPortConfig.h"

#include <termios.h>

namespace XUtility
{
    /** The start and stop characters of software flow control (DC1, DC3). */
    constexpr cc_t serialXonCharacter = 0x11;
    constexpr cc_t serialXoffCharacter = 0x13;

    /**
        Rewrites a terminal's settings for a serial line in raw mode: no echo,
        no line editing, no signals, no output processing, reads that return
        at once. The receiver is always on and the modem status lines are
        ignored, so a missing carrier neither blocks nor hangs up the port.

        Fails, leaving the settings as they were, for a baud rate that is not
        one of the standard speeds (50 to 4000000), for data bits outside 5 to
        8, and for one and a half stop bits with more than 5 data bits, which
        the line cannot send. Any thread; touches nothing but the record.
    */
    juce::Result makeSerialTermios (termios& settings, const XSerialPortConfig& config);
}
