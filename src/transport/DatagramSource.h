#pragma once

#include <juce_core/juce_core.h>

/**
    Where the UDP message being delivered came from.

    The UDP listener slots carry no sender, yet a listener must not believe
    everything a datagram claims about its own address. So the processor
    thread that delivers a message makes the message's source readable here,
    on that thread, for the length of the delivery; a listener reads it with
    current().

    The source is the IPv4 address of the datagram's sender; it is null
    outside a delivery and wherever the server could not tell it.

    Thread: a source belongs to the thread that set it; nothing is shared.
*/
namespace DatagramSource
{
    /** The source of the message being delivered on this thread (null: unknown). */
    juce::IPAddress current() noexcept;

    /** Whether the message being delivered on this thread came from the
        dotted IPv4 address given; false when its source is unknown. */
    bool isFrom (const juce::String& dottedAddress);

    /** Sets this thread's source for its own life, then puts the previous one back. */
    class ScopedDelivery
    {
    public:
        explicit ScopedDelivery (const juce::IPAddress& source) noexcept;
        ~ScopedDelivery();

    private:
        juce::IPAddress previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedDelivery)
    };
}
