#pragma once

#include "proxies/WatchedDesign.h"

#include <juce_core/juce_core.h>

#include <atomic>

/**
    What the proxy of a DSP processor (rack or compact) knows of the design the
    processor holds, and when that knowledge no longer holds.

    The processor reports its design on a connection: a report counts only for
    that connection, since a processor connected to anew may have restarted
    empty or been replaced under the same MAC. While a project maps the
    processor (follow), a new connection makes the report lapse and the design
    is read again, so that a load offers what the processor needs now; so is
    a processor heard again after a restart's silence (processorReturned),
    for a family whose connections close when idle. While a
    project online or loading counts on the design (watch), a processor found
    without it has lost it: its parameters go offline and writes to it are
    refused until a load puts the design back; and a parameter write is made
    only on a connection the design was confirmed on (admitWrite).

    The proxy owns it and serves it as its Processor: the family decides what
    a connection, a read of the design and an online read are.

    Thread: any; its state is atomic or guarded by the watch's own lock. It
    calls the processor without a lock of its own.
*/
class DesignConfirmation
{
public:
    using Hashes = WatchedDesign::Hashes;

    /** What the confirmation asks of the proxy it serves. */
    class Processor
    {
    public:
        virtual ~Processor() = default;

        /** The serial of the connection the processor's requests go on now; 0 without one. */
        virtual juce::uint64 currentConnection() const = 0;

        /** Reads the design on the calling thread and reports it (reported,
            judge), after a read under way has ended; true when it was read. */
        virtual bool readDesignNow() = 0;

        /** Queues the online read of the processor (which reports what it
            reads); false when it could not be queued. */
        virtual bool queueDesignRead() = 0;

        /** The processor's DSP parameter proxies go online or offline. */
        virtual void setParametersOnline (bool online) = 0;

        /** Tells the views that what is known of the design changed. */
        virtual void announceDesignChange() = 0;

        virtual bool isProcessorOnline() const = 0;

        /** A load is under way or queued: it verifies the processor itself. */
        virtual bool isLoadUnderWay() const = 0;
    };

    explicit DesignConfirmation (Processor& processorToServe) : processor (processorToServe) {}

    //==============================================================================
    /** What was reported no longer counts (a read begins, the processor went offline, a load begins). */
    void forget() noexcept                          { designReported = false; }

    /** A read of the design ended: whether the processor holds the design the
        identity records, and the connection the read went on (0 when it
        changed during the read). The report counts while that connection is
        the current one. */
    void reported (bool holdsRecordedDesign, juce::uint64 readOn);

    /** A load put this design on the processor, which confirmed it on that connection. */
    void loaded (const Hashes& design, juce::uint64 confirmedOn);

    /** Whether the processor itself reported its design since it was last
        connected to anew, went offline or was loaded into. */
    bool isReported() const noexcept                { return designReported.load(); }

    /** Whether it reported it on the connection its requests go on now. */
    bool isConfirmedOnCurrentConnection() const     { return confirmedConnection() != 0; }

    //==============================================================================
    /** A project device is mapped to the processor (true) or no more (false); counted. */
    void follow (bool mapped);
    bool isFollowed() const noexcept                { return followers.load() > 0; }

    /** Whether a project online, or loading, counts on the design the
        processor holds (the one reported now, given as reportedNow, or the
        one loaded next). Ending the watch ends a lost state. */
    void watch (bool watched, const Hashes& reportedNow);
    bool isWatched() const                          { return watchedDesign.isWatched(); }

    /** While watched: the processor was last found without the watched design. */
    bool isLost() const                             { return watchedDesign.isLost(); }

    /** Judges a design the processor reported against the watched one: when
        it lost it, its parameters go offline; either change is announced. */
    void judge (const Hashes& reportedDesign);

    //==============================================================================
    /** A connection to the processor was just formed. Unless a load verifies
        the processor, or the design was confirmed on the current connection,
        the report lapses; the design is read again (queued now while the
        processor is online, else read when it comes online); a watched
        processor's parameters go offline meanwhile. Only queues work. */
    void connectionFormed();

    /** The processor, still counted online, was heard again after a silence
        as long as a restart takes. Unless a load verifies it, or the design
        was confirmed on a connection that outlived the silence, its design is
        read again while a project maps or watches it (queued); what it
        reported, and its parameters, stand until that read tells otherwise.
        Only queues work. */
    void processorReturned();

    /** Whether a read of the design is due since a connection was formed or
        the processor returned (the online read then reads after a read under
        way ends); clears it. */
    bool takeDueRead() noexcept                     { return readDue.exchange (false); }

    /** Asked before a parameter of the processor is written (or a preset
        recalled): true with the connection the write must go on (0: as it
        stands, for a processor nobody watches); false when it must not be
        made, the processor not holding the watched design. A design not
        confirmed on the current connection is read first, on the writer's
        thread; found held, the parameters come online again. */
    bool admitWrite (juce::uint64& connection);

private:
    /** The connection the design was reported on when it is the current one; 0 otherwise. */
    juce::uint64 confirmedConnection() const;

    /** Whether a sign that the processor may hold another design calls for a
        read: a project maps or watches it, no load verifies it itself, and the
        design was not confirmed on the connection its requests go on now. */
    bool isReadCalledFor() const;

    /** The read of the design is due: queued now while the processor is online. */
    void readAgain (const char* origin);

    Processor& processor;
    WatchedDesign watchedDesign;
    std::atomic<bool> designReported { false };
    std::atomic<juce::uint64> reportedOn { 0 };
    std::atomic<bool> readDue { false };
    std::atomic<int> followers { 0 };

    JUCE_DECLARE_NON_COPYABLE (DesignConfirmation)
};
