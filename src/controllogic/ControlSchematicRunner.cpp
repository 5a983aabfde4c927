/*
 * Runs control blocks in rounds over shared buffers, each with a value, a valid flag and a changed
 * flag. The constructor sorts the blocks and sets the feedback blocks apart; prepare sizes the
 * buffers and attaches the blocks, and stop detaches them. A round applies queued parameter texts,
 * runs the feedback blocks, then the regular blocks in order, lets the feedback blocks capture
 * their inputs, and hands copies of the reports to the callback. After start, rounds run on a
 * thread of their own, while setParameter only queues its text under a lock and asks for a round.
 */
#include "controllogic/ControlSchematicRunner.h"

#include "controllogic/TimedControlBlock.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "controllogic/XCTLFeedbackModuleComponent.h"
#include "controllogic/XCTLScriptComponent.h"
#include "foundation/XLog.h"
#include "model/XDSPTargetPath.h"

#include <algorithm>

namespace
{
    /** "/CTL/" NAME "/" ID "/" MT "/" C "/" A "/" P, every number plain
        decimal and within its field. */
    struct ControlTargetPath
    {
        juce::String name;
        int componentID = 0;
        int channel = 0, aux = 0, parameter = 0;
    };

    bool readNumber (const juce::String& text, int maximum, int& number)
    {
        // Five digits bound the number at 99999, so getIntValue cannot overflow before the range
        // check. Signs are refused, leading zeros pass: "00012" is 12.
        if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
            return false;

        number = text.getIntValue();
        return number <= maximum;
    }

    bool readControlTargetPath (const juce::String& path, ControlTargetPath& result)
    {
        const juce::String prefix (XUtility::getDSPTargetPathPrefix (XUtility::processingControlLogic));

        if (! path.startsWith (prefix))
            return false;

        // Empty tokens are kept, so an extra slash at the end of a complete path gives seven
        // fields and the path is refused.
        const auto fields = juce::StringArray::fromTokens (path.substring (prefix.length()), "/", {});
        int mt = 0;

        if (fields.size() != 6 || fields[0].isEmpty())
            return false;

        result.name = fields[0];
        return readNumber (fields[1], 0xFFFF, result.componentID)
            && readNumber (fields[2], 0xFF, mt)
            && readNumber (fields[3], 0xFF, result.channel)
            && readNumber (fields[4], 0xFF, result.aux)
            && readNumber (fields[5], 0xFF, result.parameter);
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
class ControlSchematicRunner::RoundThread final : public juce::Thread
{
public:
    explicit RoundThread (ControlSchematicRunner& ownerToUse)
        : juce::Thread ("Control schematic"), owner (ownerToUse)
    {
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            owner.runRoundIfDue();
            // Returns on a signal or after one period, whichever comes first; runRoundIfDue then
            // decides whether a round is really due.
            owner.wakeUp.wait (owner.period);
        }
    }

private:
    ControlSchematicRunner& owner;
};

//==============================================================================
ControlSchematicRunner::ControlSchematicRunner (juce::Array<XCTLCompilableComponent*> blocksToRun, int maxIOBufferToUse,
                                                ReportCallback reportCallbackToUse, Clock clockToUse)
    : blocks (std::move (blocksToRun)),
      maxIOBuffer (maxIOBufferToUse),
      reportCallback (std::move (reportCallbackToUse)),
      clock (clockToUse != nullptr ? std::move (clockToUse) : Clock (TimedControlBlock::monotonicEpochMilliseconds))
{
    // Nulls go first, because the comparison below dereferences every pointer.
    blocks.removeAllInstancesOf (nullptr);

    // The compile order; blocks of one position keep the order they came in.
    std::stable_sort (blocks.begin(), blocks.end(), [] (const XCTLCompilableComponent* a, const XCTLCompilableComponent* b)
    {
        return a->getDynamicID() < b->getDynamicID();
    });

    // Splitting after the sort leaves both lists in compile order.
    for (auto* block : blocks)
    {
        if (auto* feedback = dynamic_cast<XCTLFeedbackModuleComponent*> (block))
            feedbackBlocks.add (feedback);
        else
            regularBlocks.add (block);
    }
}

ControlSchematicRunner::~ControlSchematicRunner()
{
    stop();
}

//==============================================================================
juce::Result ControlSchematicRunner::checkBuffers() const
{
    if (! juce::isPositiveAndNotGreaterThan (maxIOBuffer, maxIOBufferLimit))
        return juce::Result::fail ("MAX_IO_BUF " + juce::String (maxIOBuffer) + " lies outside 0 to "
                                   + juce::String (maxIOBufferLimit));

    // A round hands the blocks bare array pointers without a size, so their buffer numbers are
    // checked here, before any array is used.
    for (auto* block : blocks)
    {
        const auto check = [&] (const char* kind, int index, int buffer)
        {
            if (juce::isPositiveAndNotGreaterThan (buffer, maxIOBuffer))
                return juce::Result::ok();

            return juce::Result::fail (juce::String (kind) + juce::String (index) + " " + juce::String (buffer) + " of "
                                       + block->XgetModuleDefinitionName() + "/"
                                       + juce::String (block->XgetComponentID()) + " lies outside 0 to MAX_IO_BUF "
                                       + juce::String (maxIOBuffer));
        };

        for (int i = 0; i < block->getNumBufferedInputs(); ++i)
            if (auto result = check ("IN_BUF_", i, block->getInputBuffer (i)); result.failed())
                return result;

        for (int i = 0; i < block->getNumBufferedOutputs(); ++i)
            if (auto result = check ("OUT_BUF_", i, block->getOutputBuffer (i)); result.failed())
                return result;
    }

    return juce::Result::ok();
}

// Fails without changing anything when already prepared or when a buffer number is out of range,
// so a failed call needs no stop.
juce::Result ControlSchematicRunner::prepare()
{
    auto result = prepared ? juce::Result::fail ("already running") : checkBuffers();

    if (result.failed())
    {
        logError ("ControlSchematicRunner::prepare: " + result.getErrorMessage());
        return result;
    }

    // The maximum is the highest index, not a count: 15 gives the 16 buffers 0 to 15.
    const auto size = (size_t) maxIOBuffer + 1;
    valueStore.assign (size, juce::var());
    values.resize (size);
    valid.assign (size, 0);
    changed.assign (size, 0);

    // The pointers lead into valueStore, which must not be resized while the blocks use them.
    for (size_t i = 0; i < size; ++i)
        values[i] = &valueStore[i];

    for (auto* block : blocks)
    {
        // Listener and clock come before the initialization, so a block that asks for a round or
        // the time during it already reaches this runner.
        block->addModuleListener (this);

        if (auto* timed = dynamic_cast<TimedControlBlock*> (block))
            timed->setClock (clock);

        block->XinitializeProcessControl();
    }

    lastRound = clock();
    prepared = true;
    return result;
}

juce::Result ControlSchematicRunner::start (int periodMilliseconds)
{
    auto result = prepare();

    if (result.wasOk())
    {
        // A period of 0 would make the thread spin, and a negative one would make its wait
        // endless. It is set before the thread starts, which reads it.
        period = juce::jmax (1, periodMilliseconds);
        thread = std::make_unique<RoundThread> (*this);
        thread->startThread();
    }

    return result;
}

void ControlSchematicRunner::stop()
{
    if (thread != nullptr)
    {
        // The exit flag comes before the signal: a thread woken without it would go back to
        // waiting. The thread must have ended before the blocks are released below.
        thread->signalThreadShouldExit();
        wakeUp.signal();
        thread->stopThread (5000);
        thread.reset();
    }

    if (! prepared)
        return;

    for (auto* block : blocks)
    {
        block->removeModuleListener (this);
        block->XreleaseProcessControl();

        if (auto* timed = dynamic_cast<TimedControlBlock*> (block))
            timed->setClock ({});
    }

    // The buffers are not cleared, so getValue and isValid still answer with the last state after
    // a stop.
    prepared = false;
}

//==============================================================================
bool ControlSchematicRunner::setParameter (const juce::String& targetPath, const juce::String& valueText)
{
    ControlTargetPath path;

    if (! readControlTargetPath (targetPath, path))
        return false;

    auto* block = findBlock (path.name, path.componentID);

    if (block == nullptr)
        return false;

    {
        // The block itself is only updated within a round. A true result therefore means that the
        // text is queued, not that the block has taken it.
        const juce::ScopedLock lock (pendingLock);
        pendingSets.push_back ({ block, (juce::uint8) path.channel, (juce::uint8) path.aux,
                                 (juce::uint8) path.parameter, valueText });
    }

    XcontrolModuleProcessRequested (0);
    return true;
}

XCTLCompilableComponent* ControlSchematicRunner::findBlock (const juce::String& name, int componentID) const
{
    // With duplicates, the first block in compile order wins.
    for (auto* block : blocks)
        if (block->XgetComponentID() == componentID && block->XgetModuleDefinitionName() == name)
            return block;

    return nullptr;
}

void ControlSchematicRunner::XcontrolModuleProcessRequested (juce::int32)
{
    // Flag before signal, or the woken thread could find nothing due and wait another period.
    roundRequested = true;
    wakeUp.signal();
}

//==============================================================================
void ControlSchematicRunner::applyPendingSets()
{
    std::vector<PendingSet> sets;

    {
        const juce::ScopedLock lock (pendingLock);
        // Swapping keeps the lock short. Texts that arrive while the blocks are being updated wait
        // for the next round, and texts of one batch are applied in the order of their arrival.
        sets.swap (pendingSets);
    }

    for (const auto& set : sets)
        set.block->XupdateControlParameter (set.channel, set.aux, set.parameter, set.text);
}

void ControlSchematicRunner::invalidateBufferZero()
{
    // Called after each block has run, so that nothing written to buffer 0 reaches the next block.
    valid[0] = 0;
    changed[0] = 0;
    valueStore[0] = juce::var();
}

void ControlSchematicRunner::runRound()
{
    jassert (prepared);

    if (! prepared)
        return;

    // Cleared before the work, not after it: a request made while the blocks run stays set and
    // brings another round.
    roundRequested = false;
    lastRound = clock();
    applyPendingSets();

    juce::Array<const juce::String*> paths;
    juce::StringArray texts;
    constexpr juce::int32 reserved = 0;

    // Feedback blocks run in every round, without asking XisProcessRequired. As they capture last,
    // what they take in round n can reach the regular blocks in round n + 1 at the earliest.
    for (auto* block : feedbackBlocks)
    {
        block->XprocessControlModule (values.data(), valid.data(), changed.data(), reserved, paths, texts);
        invalidateBufferZero();
    }

    for (auto* block : regularBlocks)
    {
        // The flags include those set earlier in this round, so a change can pass down a whole
        // chain of blocks in one round if their order follows it.
        if (! block->XisProcessRequired (changed.data()))
            continue;

        block->XprocessControlModule (values.data(), valid.data(), changed.data(), reserved, paths, texts);

        // The script's body runs here, so its outputs reach the blocks after it in this round.
        if (auto* script = dynamic_cast<XCTLULUA___CComponent*> (block))
            script->runDueScript (values.data(), valid.data(), changed.data(), paths, texts);

        invalidateBufferZero();
    }

    // Capturing waits until the regular blocks have written their outputs, and must precede the
    // clearing of the changed flags below.
    for (auto* block : feedbackBlocks)
    {
        block->XcaptureFeedbackInput (values.data(), valid.data(), changed.data(), reserved, paths, texts);
        invalidateBufferZero();
    }

    // A change counts for one round only; values and valid flags stay for later rounds.
    std::fill (changed.begin(), changed.end(), (juce::uint8) 0);

    // The path texts belong to the blocks: the callback gets copies.
    juce::StringArray reportedPaths;

    // A null path still gets an empty entry, otherwise the paths would shift against their texts.
    for (auto* path : paths)
        reportedPaths.add (path != nullptr ? *path : juce::String());

    if (reportCallback != nullptr && ! reportedPaths.isEmpty())
        reportCallback (reportedPaths, texts);
}

bool ControlSchematicRunner::runRoundIfDue()
{
    if (! prepared)
        return false;

    bool queued;

    {
        const juce::ScopedLock lock (pendingLock);
        queued = ! pendingSets.empty();
    }

    // With a period of 10 and the last round at 1000, time alone makes a round due at 1010, not at
    // 1009.
    if (! roundRequested && ! queued && clock() - lastRound < period)
        return false;

    runRound();
    return true;
}

//==============================================================================
const juce::var& ControlSchematicRunner::getValue (int buffer) const
{
    // A static empty value keeps the returned reference valid for numbers out of range, and for
    // every number before the first prepare.
    static const juce::var none;
    return juce::isPositiveAndBelow (buffer, (int) valueStore.size()) ? valueStore[(size_t) buffer] : none;
}

bool ControlSchematicRunner::isValid (int buffer) const
{
    return juce::isPositiveAndBelow (buffer, (int) valid.size()) && valid[(size_t) buffer] != 0;
}
