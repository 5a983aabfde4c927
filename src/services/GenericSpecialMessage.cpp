/*
 * Decodes a device's compact report in one forward pass, handing key fields and values to a
 * Receiver as they are met. walk asks operandsOf for each command's size, checks that it fits,
 * then acts and steps past it. Calls made before a cut-off command stand, and walk still returns
 * true.
 */
#include "services/GenericSpecialMessage.h"

namespace
{
    namespace Command
    {
        constexpr int end = 2;
        constexpr int firstKeyBytes = 3, lastKeyBytes = 7;
        constexpr int skipByte = 8;
        constexpr int firstKeyByte = 9, lastKeyByte = 12;
        constexpr int firstNumber = 16, lastNumber = 24;
        constexpr int report = 31;
    }

    constexpr int digitOffset = 32;
    constexpr juce::uint32 numberBase = 96;

    // Commands 9 to 12 set these key fields, in command order.
    constexpr int keyByteFields[] = { 3, 4, 1, 2 };

    /** The number of operand bytes a command takes. */
    int operandsOf (int command)
    {
        // Command 3 takes 4 bytes, command 7 takes 8.
        if (command >= Command::firstKeyBytes && command <= Command::lastKeyBytes)
            return command + 1;

        if (command == Command::skipByte || (command >= Command::firstKeyByte && command <= Command::lastKeyByte))
            return 1;

        if (command >= Command::firstNumber && command <= Command::lastNumber)
            return command - Command::firstNumber + 1;

        return 0;
    }

    juce::int32 readNumber (const juce::uint8* digits, int count)
    {
        // Unsigned, so that long numbers and bytes below 32 wrap with defined results. Bytes 33,
        // 34 give 1 * 96 + 2 = 98.
        juce::uint32 number = 0;

        for (int i = 0; i < count; ++i)
            number = number * numberBase + (juce::uint32) ((int) digits[i] - digitOffset);

        return (juce::int32) number;
    }
}

bool GenericSpecialMessage::walk (const juce::uint8* bytes, int length, Receiver& receiver)
{
    if (bytes == nullptr || length <= 0 || bytes[0] != marker)
        return false;

    // Kept after a report, so a second command 31 without a new number reports the same value
    // again.
    juce::var value;

    for (int position = firstCommand; position < length;)
    {
        const int command = bytes[position];

        if (command == Command::end)
            break;

        const int operandCount = operandsOf (command);
        const auto* operands = bytes + position + 1;

        // With length 6 and position 3, two bytes are left; command 3 needs four, so the walk ends
        // before reading them.
        if (operandCount > length - position - 1)
            break;

        // The receiver gets a pointer into the caller's bytes, not a copy.
        if (command >= Command::firstKeyBytes && command <= Command::lastKeyBytes)
            receiver.setKeyBytes (operands, operandCount);
        else if (command >= Command::firstKeyByte && command <= Command::lastKeyByte)
            receiver.setKeyByte (keyByteFields[command - Command::firstKeyByte], (juce::uint8) (operands[0] - digitOffset));
        else if (command >= Command::firstNumber && command <= Command::lastNumber)
            value = readNumber (operands, operandCount);
        else if (command == Command::report && ! value.isVoid())
            receiver.reportValue (value);

        // Unknown commands have no operands, so the walk still advances by one byte.
        position += 1 + operandCount;
    }

    return true;
}
