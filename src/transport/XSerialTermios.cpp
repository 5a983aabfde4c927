/*
 * Translates the plain line settings into a termios record for raw use of a serial port. The
 * speed, the character size and the rule for one and a half stop bits are checked first; then a
 * copy of the caller's record is made raw, cleared of its line flags and rebuilt from the
 * configuration. The copy is assigned back only at the very end, so a failure at any point leaves
 * the caller's record unchanged.
 */
#include "transport/XSerialTermios.h"

#include <utility>

namespace
{
    constexpr std::pair<int, speed_t> standardSpeeds[] {
        { 50, B50 }, { 75, B75 }, { 110, B110 }, { 134, B134 }, { 150, B150 }, { 200, B200 },
        { 300, B300 }, { 600, B600 }, { 1200, B1200 }, { 1800, B1800 }, { 2400, B2400 },
        { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 },
        { 115200, B115200 }, { 230400, B230400 }, { 460800, B460800 }, { 500000, B500000 },
        { 576000, B576000 }, { 921600, B921600 }, { 1000000, B1000000 }, { 1152000, B1152000 },
        { 1500000, B1500000 }, { 2000000, B2000000 }, { 2500000, B2500000 }, { 3000000, B3000000 },
        { 3500000, B3500000 }, { 4000000, B4000000 }
    };

    bool findSpeed (int baudRate, speed_t& speed)
    {
        // Only exact matches count: 100000 is refused, not rounded to a neighbour.
        for (const auto& [rate, code] : standardSpeeds)
        {
            if (rate == baudRate)
            {
                speed = code;
                return true;
            }
        }

        return false;
    }

    bool findCharacterSize (int dataBits, tcflag_t& size)
    {
        switch (dataBits)
        {
            case 5: size = CS5; return true;
            case 6: size = CS6; return true;
            case 7: size = CS7; return true;
            case 8: size = CS8; return true;
            default: return false;
        }
    }

    // CMSPAR fixes the parity bit instead of computing it: with PARODD it is always 1 (mark),
    // without it always 0 (space). An unknown value such as 7 gives no flags, hence no parity.
    tcflag_t parityFlags (int parity)
    {
        switch (parity)
        {
            case 1:  return PARENB | PARODD;
            case 2:  return PARENB;
            case 3:  return PARENB | CMSPAR;
            case 4:  return PARENB | CMSPAR | PARODD;
            default: return 0;
        }
    }
}

namespace XUtility
{
    juce::Result makeSerialTermios (termios& settings, const XSerialPortConfig& config)
    {
        speed_t speed = B0;
        tcflag_t characterSize = CS8;

        if (! findSpeed (config.baudRate, speed))
            return juce::Result::fail ("unsupported baud rate " + juce::String (config.baudRate));

        if (! findCharacterSize (config.dataBits, characterSize))
            return juce::Result::fail ("unsupported data bits " + juce::String ((int) config.dataBits));

        // The stop-bit flag gives one and a half stop bits with 5 data bits and two otherwise.
        if (config.stopBits == 1 && config.dataBits != 5)
            return juce::Result::fail ("one and a half stop bits need 5 data bits");

        termios result = settings;
        // Must come before the flags below, because cfmakeraw itself selects 8 data bits and turns
        // parity off.
        cfmakeraw (&result);
        // With both at zero a read returns at once even when nothing has arrived; the waiting is
        // left to poll.
        result.c_cc[VMIN] = 0;
        result.c_cc[VTIME] = 0;

        // Clear before setting: the character size is a field of several bits, and adding CS7 to a
        // leftover CS8 would still read as CS8.
        result.c_cflag &= ~(tcflag_t) (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        result.c_cflag |= characterSize | CREAD | CLOCAL | parityFlags (config.parity);

        if (config.stopBits == 1 || config.stopBits == 2)
            result.c_cflag |= CSTOPB;

        result.c_iflag &= ~(tcflag_t) (INPCK | IXON | IXOFF | IXANY);

        // Raw mode leaves parity marking off, so a byte with a parity error arrives as a zero
        // byte, or is dropped if the record came with IGNPAR set.
        if (parityFlags (config.parity) != 0)
            result.c_iflag |= INPCK;

        if (config.flowControl == 1)
        {
            result.c_cflag |= CRTSCTS;
        }
        else if (config.flowControl == 2)
        {
            // The terminal driver now consumes received bytes equal to these two characters, so
            // binary data containing them does not reach the reader whole.
            result.c_iflag |= IXON | IXOFF;
            result.c_cc[VSTART] = serialXonCharacter;
            result.c_cc[VSTOP] = serialXoffCharacter;
        }

        if (cfsetispeed (&result, speed) != 0 || cfsetospeed (&result, speed) != 0)
            return juce::Result::fail ("baud rate refused");

        settings = result;
        return juce::Result::ok();
    }
}
