#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    What a TCP client's table needs of a connection it lends out: the
    endpoint, the active flag, the use count, the close-when-idle mark, the
    idle count and the idle rule, and the serial the table numbered it with.

    A connection starts inactive; the variant sets the flag once its connect
    succeeded. Once cleared the flag is never set again. Each send of the
    variant starts the idle count again.

    Ownership: a base of each connection variant; never deleted through it.

    Thread: every function may be called from any thread. The use count is
    atomic: giving a connection back takes no lock, and is the last thing
    its user does to it.
*/
class LendableConnection
{
public:
    /** Clears the active flag only; the socket stays open until the client retires the connection. */
    void XsetInactive() noexcept                    { active = false; }

    /** False once the connection failed or was deactivated; it never becomes active again. */
    bool XisActive() const noexcept                 { return active; }

    /** Whether the client may close the connection when it has been idle too long. */
    void XsetAutoClose (bool shouldCloseWhenIdle) noexcept  { closeWhenIdle = shouldCloseWhenIdle; }

    /** Counts a user in or out; the client retires only connections nobody uses. */
    void XacquireUse() noexcept                     { ++useCount; }
    void XreleaseUse() noexcept                     { --useCount; }
    int getUseCount() const noexcept                { return useCount; }

    const juce::String& getAddress() const noexcept  { return address; }
    int getPort() const noexcept                     { return port; }

    /** The number its client gave it when it was formed (0 until then): a
        connection formed later to the same endpoint has another. */
    juce::uint64 getSerial() const noexcept          { return serial; }
    void setSerial (juce::uint64 number) noexcept    { serial = number; }

    /** The idle rule, once per network timer tick, without touching the
        socket: keep; retire (nobody uses it, and it is inactive or the
        time-out is -1); or expired (nobody uses it, it is to close when idle,
        and it has now been idle longer than the time-out). */
    enum class IdleVerdict { keep, retire, expired };
    IdleVerdict applyIdleRule (int idleTimeoutMilliseconds);

protected:
    LendableConnection (const juce::String& remoteAddress, int remotePort) : address (remoteAddress), port (remotePort) {}
    ~LendableConnection() = default;

    const juce::String address;
    const int port;

    std::atomic<int> idleTime { 0 };
    std::atomic<bool> active { false };
    std::atomic<bool> closeWhenIdle { true };

private:
    std::atomic<int> useCount { 0 };
    std::atomic<juce::uint64> serial { 0 };

    JUCE_DECLARE_NON_COPYABLE (LendableConnection)
};
