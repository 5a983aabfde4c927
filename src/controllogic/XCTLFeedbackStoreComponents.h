#pragma once

#include "controllogic/XCTLFeedbackModuleComponent.h"

/**
    The feedback and persistent-store blocks, one to 64 channels each,
    channel n joining input n to output n.

    A feedback block captures the changed values at its inputs after a round
    (XcaptureFeedbackInput, reporting an input that differs from the last
    captured) and emits them at its next processing; an output that has never
    been valid gets the channel's initial value. Its processing never reports.

    A store block passes a changed input that carries a new value to its
    output and records it as the channel's stored value (module type 5, kept
    by the device across restarts), reporting the input and the stored value.
    An input that is valid but unchanged does nothing, pending or not.

    Between XinitializeProcessControl and XreleaseProcessControl each keeps
    the target paths it reports and its per-channel values, read at
    initialisation from the current values. XupdateControlParameter takes
    only parameter 2 of an existing channel (the initial or the stored value);
    anything else changes nothing and leaves the pending flag as it was.

    Owned by the control schematic; runtime operations on the one driver
    thread, capture, processing and updates under the block lock. Never fails.
*/
template <typename Value>
class FeedbackBlock : public XCTLFeedbackModuleComponent
{
public:
    ~FeedbackBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;

    /** Emits the captured (or, on a never valid output, the initial) values. */
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Parameter 2 of a channel: its initial value. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

    void XcaptureFeedbackInput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    FeedbackBlock() = default;

private:
    struct Channel
    {
        juce::String inputPath;
        Value captured {};
        Value initial {};
        bool isCaptured = false;
    };

    juce::Array<Channel> channels;

    JUCE_DECLARE_NON_COPYABLE (FeedbackBlock)
};

//==============================================================================
template <typename Value>
class StoreBlock : public XCTLCompilableComponent
{
public:
    ~StoreBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Parameter 2 of a channel: its stored value. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

protected:
    StoreBlock() = default;

private:
    struct Channel
    {
        juce::String inputPath;
        juce::String storedPath;
        Value lastInput {};
        Value stored {};
    };

    juce::Array<Channel> channels;

    JUCE_DECLARE_NON_COPYABLE (StoreBlock)
};

//==============================================================================
/** LFB____C (800600): logic feedback. */
class XCTLLFB____CComponent final : public FeedbackBlock<bool>
{
public:
    XCTLLFB____CComponent() = default;
    ~XCTLLFB____CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLFB____CComponent)
};

/** NFB____C (800601): numeric feedback. */
class XCTLNFB____CComponent final : public FeedbackBlock<double>
{
public:
    XCTLNFB____CComponent() = default;
    ~XCTLNFB____CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNFB____CComponent)
};

/** BFB____C (800602): byte-stream feedback; an input holding no bytes is not captured. */
class XCTLBFB____CComponent final : public FeedbackBlock<juce::MemoryBlock>
{
public:
    XCTLBFB____CComponent() = default;
    ~XCTLBFB____CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBFB____CComponent)
};

/** LSTORE_C (800603): logic persistent store. */
class XCTLLSTORE_CComponent final : public StoreBlock<bool>
{
public:
    XCTLLSTORE_CComponent() = default;
    ~XCTLLSTORE_CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLSTORE_CComponent)
};

/** NSTORE_C (800604): numeric persistent store. */
class XCTLNSTORE_CComponent final : public StoreBlock<double>
{
public:
    XCTLNSTORE_CComponent() = default;
    ~XCTLNSTORE_CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNSTORE_CComponent)
};

/** BSTORE_C (800605): byte-stream persistent store; an input holding no bytes is skipped. */
class XCTLBSTORE_CComponent final : public StoreBlock<juce::MemoryBlock>
{
public:
    XCTLBSTORE_CComponent() = default;
    ~XCTLBSTORE_CComponent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBSTORE_CComponent)
};
