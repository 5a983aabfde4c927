/*
 * Turns listener callbacks into text lines that a test can compare or count. Each handler builds a
 * line from a leading word or code and its arguments, separated by spaces, and passes it to add(),
 * which stores it under the lock and then runs the test's callback. The listener classes inherit
 * the storage, so every listener object keeps its own lines in order of arrival. A test reads them
 * back with get() or count(), and clear() separates one phase from the next. Names and texts go in
 * unquoted, so a line is meant to be matched whole or by prefix, not split back into arguments.
 */
#pragma once

#include "dante/XDanteListeners.h"

#include <juce_core/juce_core.h>

#include <functional>

/**
    Listeners of Dante control that write each call as one line ("operation
    argument ..."), for tests. duringCall runs inside every call (after the
    line is written), so a test can remove listeners while being notified.
    Header-only; link harborline_dante. Guarded: calls may come from the
    Dante processing thread.
*/
class RecordingDanteLines
{
public:
    /* Stores first and calls back second, so the callback already finds the current line in get(). */
    void add (const juce::String& line)
    {
        {
            /* The inner braces end the lock before duringCall runs. A callback that waits for
               another thread would otherwise deadlock as soon as that thread called add(), get()
               or clear(). */
            const juce::ScopedLock sl (lock);
            lines.add (line);
        }

        if (duringCall)
            duringCall();
    }

    /* Returns a copy made while the lock is held, so the caller can walk through it while further
       calls add lines. */
    juce::StringArray get() const
    {
        /* Locking works in a const method because JUCE's CriticalSection can be entered through a
           const reference; the member needs no mutable. */
        const juce::ScopedLock sl (lock);
        return lines;
    }

    /* Removes the lines only; duringCall stays set and runs again at the next call. */
    void clear()
    {
        const juce::ScopedLock sl (lock);
        lines.clear();
    }

    /** How many lines start with the prefix. */
    int count (const juce::String& prefix) const
    {
        int n = 0;

        /* Counts in a snapshot, so lines that arrive meanwhile are left out. The match is
           case-sensitive and may end inside a word: "clock" counts both "clocking ..." and
           "clockState ..." lines, while "clocking " with its space counts the first kind alone. An
           empty prefix counts all lines. */
        for (const auto& line : get())
            n += line.startsWith (prefix) ? 1 : 0;

        return n;
    }

    /* Runs on the thread that made the call, and may be left empty. It is read without the lock,
       so set it before calls can come from another thread. A callback that triggers another call
       on the same listener enters add() again and runs itself again, so it needs its own condition
       to stop. */
    std::function<void()> duringCall;

private:
    juce::CriticalSection lock;
    juce::StringArray lines;
};

class RecordingProcessorListener final : public XDanteProcessorListener, public RecordingDanteLines
{
public:
    void XdanteDeviceNodeChangedHandler (const juce::String& name, int change) override
    {
        add ("node " + name + " " + juce::String (change));
    }
};

/* These lines start with the error code instead of an operation word, so count() takes the code as
   its prefix. Add the space: "12 " leaves out a line for code 120, which "12" would count too. */
class RecordingSystemErrorListener final : public XDanteSystemErrorListener, public RecordingDanteLines
{
public:
    void XdanteSystemErrorHandler (juce::int32 code, const juce::String& text) override
    {
        add (juce::String (code) + " " + text);
    }
};

class RecordingCMMListener final : public XDanteCMMNetworkListener, public RecordingDanteLines
{
public:
    void XdanteCMMActiveInterfaceChangedHandler (const juce::String& name) override { add ("active " + name); }
    /* The names are joined by commas without spaces; an empty list gives "list " with the space
       still at its end. */
    void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& names) override { add ("list " + names.joinIntoString (",")); }
};

class RecordingNetworkListener final : public XDanteNetworkListener, public RecordingDanteLines
{
public:
    static juce::String ip (const XDanteIPv4& a)
    {
        return juce::String (a[0]) + "." + juce::String (a[1]) + "." + juce::String (a[2]) + "." + juce::String (a[3]);
    }

    static juce::String mac (const XDanteMacAddress& m)
    {
        /* Group size 0 leaves out the separators, and the digits are lower case: the bytes 00 1D
           C1 01 02 03 give "001dc1010203". */
        return juce::String::toHexString (m.data(), (int) m.size(), 0);
    }

    /* Writes the values in the order received, so a test also sees a changed order. An empty array
       gives an empty text, and a line that ends with it keeps its last space, as in "rate dev
       48000 ". */
    static juce::String list (const juce::Array<juce::uint64>& values)
    {
        juce::StringArray texts;

        /* The signed cast affects the text only from 2^63 upwards, where a value prints as
           negative; the 64-bit ids in the handlers below are written the same way. */
        for (auto v : values)
            texts.add (juce::String ((juce::int64) v));

        return texts.joinIntoString (",");
    }

    /* Records only whether a format was given. Taking a void pointer means that the format type
       need not be complete here, and nothing is read through it or kept. */
    static juce::String format (const void* f) { return f != nullptr ? "format" : "noformat"; }

    void XdeviceDanteOnlineStatusChangedHandler (const juce::String& d, bool online) override
    {
        /* Flags are cast to int so that they print as 1 or 0, here and in the other handlers. */
        add ("online " + d + " " + juce::String ((int) online));
    }

    void XdeviceDanteManufacturerInfoChangedHandler (const juce::String& d, const juce::String& vendor, juce::uint64 manufacturer,
                                                     const juce::String& model, juce::uint64 modelId, const juce::String& version) override
    {
        add ("manufacturer " + d + " " + vendor + " " + juce::String ((juce::int64) manufacturer) + " " + model + " "
             + juce::String ((juce::int64) modelId) + " " + version);
    }

    void XdeviceDanteInterfaceAddressChangedHandler (const juce::String& d, juce::uint64 id, int count, int index,
                                                     const XDanteMacAddress& m, const XDanteIPv4& a) override
    {
        add ("address " + d + " " + juce::String ((juce::int64) id) + " " + juce::String (count) + " " + juce::String (index)
             + " " + mac (m) + " " + ip (a));
    }

    void XdeviceDanteInterfaceLinkChangedHandler (const juce::String& d, juce::uint64 id, int index, bool up, juce::uint32 speed) override
    {
        add ("link " + d + " " + juce::String ((juce::int64) id) + " " + juce::String (index) + " " + juce::String ((int) up) + " "
             + juce::String (speed));
    }

    void XdeviceDanteInterfaceConfigChangedHandler (const juce::String& d, int index, const XDanteIPv4& mask, const XDanteIPv4& gw,
                                                    const XDanteIPv4& dns, bool dhcp) override
    {
        add ("config " + d + " " + juce::String (index) + " " + ip (mask) + " " + ip (gw) + " " + ip (dns) + " " + juce::String ((int) dhcp));
    }

    void XdeviceDanteVersionsChangedHandler (const juce::String& d, const juce::String& model, const juce::String& software,
                                             const juce::String& firmware, juce::int32 capabilities) override
    {
        add ("versions " + d + " " + model + " " + software + " " + firmware + " " + juce::String (capabilities));
    }

    void XdeviceDanteSampleRateChangedHandler (const juce::String& d, juce::uint64 rate, const juce::Array<juce::uint64>& rates) override
    {
        add ("rate " + d + " " + juce::String ((juce::int64) rate) + " " + list (rates));
    }

    void XdeviceDanteEncodingChangedHandler (const juce::String& d, juce::uint64 encoding, const juce::Array<juce::uint64>& encodings) override
    {
        add ("encoding " + d + " " + juce::String ((juce::int64) encoding) + " " + list (encodings));
    }

    void XdeviceDanteClockingChangedHandler (const juce::String& d, juce::int32 servo, bool preferred, juce::uint32 word,
                                             juce::uint32 extWord, juce::int16 extField) override
    {
        add ("clocking " + d + " " + juce::String (servo) + " " + juce::String ((int) preferred) + " " + juce::String (word) + " "
             + juce::String (extWord) + " " + juce::String (extField));
    }

    void XdeviceDanteClockStateChangedHandler (const juce::String& d, int port, juce::int32 state) override
    {
        add ("clockState " + d + " " + juce::String (port) + " " + juce::String (state));
    }

    void XdeviceDanteInterfaceStatisticsChangedHandler (const juce::String& d, int index, juce::uint32 txErrors, juce::uint32 txUtil,
                                                        juce::uint32 rxErrors, juce::uint32 rxUtil, juce::uint16 flags) override
    {
        add ("statistics " + d + " " + juce::String (index) + " " + juce::String (txErrors) + " " + juce::String (txUtil) + " "
             + juce::String (rxErrors) + " " + juce::String (rxUtil) + " " + juce::String (flags));
    }

    void XdeviceDantePropertyInfoChangedHandler (const juce::String& d, juce::uint64 latency, juce::uint64 frames, juce::uint64 minLatency) override
    {
        add ("properties " + d + " " + juce::String ((juce::int64) latency) + " " + juce::String ((juce::int64) frames) + " "
             + juce::String ((juce::int64) minLatency));
    }

    void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& d, int rx, int tx) override
    {
        add ("io " + d + " " + juce::String (rx) + " " + juce::String (tx));
    }

    void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& d, int ch, const juce::String& name, const juce::String& label) override
    {
        add ("txName " + d + " " + juce::String (ch) + " " + name + " " + label);
    }

    void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& d, int ch, const dr_format_t* f, bool enabled, bool muted) override
    {
        /* The format shows up as "format" or "noformat", so a line for channel 3, enabled and not
           muted, reads "txInfo dev 3 format 1 0". */
        add ("txInfo " + d + " " + juce::String (ch) + " " + format (f) + " " + juce::String ((int) enabled) + " " + juce::String ((int) muted));
    }

    void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& d, int ch, const juce::String& name) override
    {
        add ("rxName " + d + " " + juce::String (ch) + " " + name);
    }

    void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& d, int ch, const juce::String& connection) override
    {
        add ("rxConnection " + d + " " + juce::String (ch) + " " + connection);
    }

    void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& d, int ch, const dr_format_t* f, bool muted) override
    {
        add ("rxInfo " + d + " " + juce::String (ch) + " " + format (f) + " " + juce::String ((int) muted));
    }
};
