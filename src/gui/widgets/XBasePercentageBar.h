#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    A read-only property box: a bar filled to a percentage, with the
    percentage as its text ("45.50%"). The fill is grey, turns yellow from
    the warning fraction of a full bar on and red from the alarm fraction on
    (a fraction of 0 is off). A full bar or more shows as 0.9999 full, since
    the framework's bar animates at 1. It never reports.

    The framework's bar follows a new fill on its own timer, moving up
    gradually. Message thread only.
*/
class XBasePercentageBar final : public XPropertyInputBox
{
public:
    XBasePercentageBar();

    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;

    /** Empties the bar; its text stays. */
    void XshowUndetermined() override;

    /** Shows the percentage and colours the bar by the thresholds. */
    void XsetValue (double percentage);

    /** Stores the fractions (0 to 1, 0 for off); the colour follows at the next value. */
    void XsetThresholds (double warningFraction, double alarmFraction) noexcept;

private:
    double progress = 0.0;
    juce::ProgressBar bar { progress };
    double warningFraction = 0.0;
    double alarmFraction = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBasePercentageBar)
};
