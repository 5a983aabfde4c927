#pragma once

#include "controllogic/XCTLModuleListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

class XCTLCompilableComponent;
class XCTLFeedbackModuleComponent;

/**
    Runs a compiled control schematic: owns the buffer-indexed value, valid and
    changed arrays for buffer numbers 0 to the schematic's MAX_IO_BUF and
    drives the blocks' runtime operations in rounds.

    A round: first the external parameter sets queued since the last round
    reach their blocks (XupdateControlParameter); then every feedback block is
    processed; then the other blocks in DYNAMIC_ID order, each only when its
    XisProcessRequired answers true for the changed flags (a script block
    then runs its body when an input changed: runDueScript); then every
    feedback block captures its inputs; finally the reports collected in the
    round are published and the changed flags cleared. Buffer 0, the buffer
    of unconnected inputs, is never valid.

    Rounds run on the runner's own thread once started: one whenever a block
    asks (a network block's module listener call, or a queued set) and at
    least once per period of the clock (100 ms until start sets one).
    runRound and runRoundIfDue let a caller that has not started the thread
    drive the rounds itself; getValue and isValid are for such a caller.

    Owned by whoever runs the schematic; the blocks are not owned and must
    outlive the runner (or at least its stop). start and stop on one thread;
    setParameter and the listener calls from any thread; the report callback
    is called on the thread that runs the round, holding no lock. start
    refuses, with an XlogError line, a schematic whose buffer numbers do not
    fit its arrays.
*/
class ControlSchematicRunner : private XCTLModuleListener
{
public:
    /** The largest MAX_IO_BUF a schematic may have. */
    static constexpr int maxIOBufferLimit = 0xFFF3;

    /** Milliseconds since the epoch; the timed blocks read it too. */
    using Clock = std::function<juce::int64()>;

    /** Receives the (target path, value text) reports of one round. */
    using ReportCallback = std::function<void (const juce::StringArray& paths, const juce::StringArray& texts)>;

    /** The blocks of one compiled schematic and its largest buffer number.
        The clock defaults to a monotonic source offset to the epoch once
        (TimedControlBlock::monotonicEpochMilliseconds). */
    ControlSchematicRunner (juce::Array<XCTLCompilableComponent*> blocks, int maxIOBuffer,
                            ReportCallback reportCallback, Clock clock = {});

    /** Stops the runner when it runs. */
    ~ControlSchematicRunner() override;

    //==============================================================================
    /** Checks the buffer numbers, builds the arrays, registers as module
        listener of every block, hands the clock to the timed blocks and
        initialises every block. Fails (logged)
        when MAX_IO_BUF lies outside 0 to 0xFFF3 or an IN_BUF_ or OUT_BUF_
        number outside 0 to MAX_IO_BUF, or when already prepared. */
    juce::Result prepare();

    /** prepare, then the round thread with the given period. */
    juce::Result start (int periodMilliseconds);

    /** Stops the round thread (bounded wait), releases every block and
        unregisters. Safe to call twice or without a start. */
    void stop();

    bool isPrepared() const noexcept                { return prepared; }

    //==============================================================================
    /** Queues an external set of a "/CTL/" target path for the next round:
        the block whose NAME and component ID the path names receives
        XupdateControlParameter with the path's C, A and P and the text.
        False when the path does not read or names no block of the schematic. */
    bool setParameter (const juce::String& targetPath, const juce::String& valueText);

    /** One round, now. Only between prepare and stop. */
    void runRound();

    /** A round when one was asked for or the period has passed since the
        last round by the clock; whether it ran. */
    bool runRoundIfDue();

    /** The value and valid flag of a buffer (void and false outside the
        arrays), for a caller that drives the rounds itself. */
    const juce::var& getValue (int buffer) const;
    bool isValid (int buffer) const;

private:
    struct PendingSet
    {
        XCTLCompilableComponent* block;
        juce::uint8 channel, aux, parameter;
        juce::String text;
    };

    class RoundThread;

    void XcontrolModuleProcessRequested (juce::int32 unused) override;

    juce::Result checkBuffers() const;
    XCTLCompilableComponent* findBlock (const juce::String& name, int componentID) const;
    void applyPendingSets();
    void invalidateBufferZero();

    juce::Array<XCTLCompilableComponent*> blocks;     // DYNAMIC_ID order
    juce::Array<XCTLFeedbackModuleComponent*> feedbackBlocks;
    juce::Array<XCTLCompilableComponent*> regularBlocks;   // the others, DYNAMIC_ID order
    int maxIOBuffer;
    ReportCallback reportCallback;
    Clock clock;
    int period = 100;

    std::vector<juce::var> valueStore;
    std::vector<juce::var*> values;
    std::vector<juce::uint8> valid;
    std::vector<juce::uint8> changed;

    juce::CriticalSection pendingLock;
    std::vector<PendingSet> pendingSets;
    std::atomic<bool> roundRequested { false };
    juce::WaitableEvent wakeUp;     // lives as long as the runner: listeners may call late
    juce::int64 lastRound = 0;
    bool prepared = false;

    std::unique_ptr<RoundThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSchematicRunner)
};
