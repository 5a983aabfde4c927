/*
 * Gives feedback blocks constant answers that ignore the arguments, so neither links nor flags can
 * change how they are scheduled.
 */
#include "controllogic/XCTLFeedbackModuleComponent.h"

XCTLFeedbackModuleComponent::XCTLFeedbackModuleComponent() = default;
XCTLFeedbackModuleComponent::~XCTLFeedbackModuleComponent() = default;

bool XCTLFeedbackModuleComponent::XisLoopFree (XConnectivityComponent*, int, juce::int64)
{
    return true;
}

bool XCTLFeedbackModuleComponent::XisProcessRequired (const juce::uint8*)
{
    return false;
}
