/*
 * Turns a percentage into a text, a fill fraction and a colour. The framework's bar refers to the
 * progress member, so assigning that member is enough to move the fill.
 */
#include "gui/widgets/XBasePercentageBar.h"

namespace
{
    const juce::Colour normalColour { 0xff808080 };
    const juce::Colour warningColour { 0xffffff00 };
    const juce::Colour alarmColour { 0xffff0000 };

    constexpr double fullestBar = 0.9999;
}

XBasePercentageBar::XBasePercentageBar()
{
    bar.setTextToDisplay ({});
    bar.setColour (juce::ProgressBar::foregroundColourId, normalColour);
}

void XBasePercentageBar::XsetEnabled (bool shouldBeEnabled)
{
    bar.setEnabled (shouldBeEnabled);
}

juce::Component* XBasePercentageBar::XgetComponent()
{
    return &bar;
}

void XBasePercentageBar::XshowUndetermined()
{
    progress = 0.0;
}

void XBasePercentageBar::XsetValue (double percentage)
{
    bar.setTextToDisplay (juce::String::formatted ("%4.2f", percentage) + "%");

    progress = percentage / 100.0;

    if (progress >= 1.0)
        progress = fullestBar;

    auto colour = normalColour;

    // The alarm is tested first so that it wins where both fractions are reached: with a warning
    // at 0.7 and an alarm at 0.9, 95 percent gives red and 80 percent yellow.
    if (alarmFraction > 0.0 && progress >= alarmFraction)
        colour = alarmColour;
    else if (warningFraction > 0.0 && progress >= warningFraction)
        colour = warningColour;

    bar.setColour (juce::ProgressBar::foregroundColourId, colour);
}

void XBasePercentageBar::XsetThresholds (double warning, double alarm) noexcept
{
    warningFraction = warning;
    alarmFraction = alarm;
}
