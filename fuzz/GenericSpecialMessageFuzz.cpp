// A device's report in the special format of generic protocols, walked over
// bytes that end exactly where the input does: every key byte and digit the
// walk hands out is read, so a read past the message shows.

#include "support/FuzzSupport.h"

#include "services/GenericSpecialMessage.h"

#include <vector>

namespace
{
    class Reader final : public GenericSpecialMessage::Receiver
    {
    public:
        void setKeyBytes (const juce::uint8* bytes, int size) override
        {
            key.assign (bytes, bytes + size);
        }

        void setKeyByte (int keyIndex, juce::uint8 value) override
        {
            if (keyIndex < 1 || keyIndex > 4)
                __builtin_trap();

            keyBytes[keyIndex - 1] = value;
        }

        void reportValue (const juce::var& value) override
        {
            if (value.isVoid())
                __builtin_trap();

            ++reports;
        }

        std::vector<juce::uint8> key;
        juce::uint8 keyBytes[4] {};
        int reports = 0;
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;

    const std::vector<juce::uint8> message (data, data + size);
    Reader reader;
    GenericSpecialMessage::walk (message.empty() ? nullptr : message.data(), (int) message.size(), reader);
    return 0;
}
