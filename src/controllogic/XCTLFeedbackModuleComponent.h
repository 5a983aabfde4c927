#pragma once

#include "controllogic/XCTLCompilableComponent.h"

/**
    The base of the feedback blocks, which hand the value captured at their
    input to their output one processing round later, so that a control
    schematic may feed a value back to an earlier block.

    The loop check passes at a feedback block (a loop of links through one is
    not a signal loop), and the block never asks to be processed: the driver
    processes every feedback block at the start of a round, before the other
    blocks, and lets each capture its inputs at the end (XcaptureFeedbackInput).

    Ownership, thread and failures as XCTLCompilableComponent.
*/
class XCTLFeedbackModuleComponent : public XCTLCompilableComponent
{
public:
    XCTLFeedbackModuleComponent();
    ~XCTLFeedbackModuleComponent() override;

    /** True at once: no loop walk goes on through a feedback block. */
    bool XisLoopFree (XConnectivityComponent* module, int passThrough, juce::int64 stamp) override;

    /** False: the driver processes feedback blocks every round. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    /** Records the values present at the inputs, with the arguments of
        XprocessControlModule; emitted at the block's next processing. */
    virtual void XcaptureFeedbackInput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                        juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                        juce::StringArray& texts) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLFeedbackModuleComponent)
};
