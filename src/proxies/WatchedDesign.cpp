/*
 * Remembers one design under a lock and compares later reports with it, answering only when the
 * verdict turns. start and loaded set the design to compare with, and stop clears it.
 */
#include "proxies/WatchedDesign.h"

void WatchedDesign::start (const Hashes& reported)
{
    const juce::ScopedLock sl (lock);
    watched = true;
    lost = false;
    design = reported;
}

void WatchedDesign::stop()
{
    const juce::ScopedLock sl (lock);
    watched = false;
    lost = false;
    design = {};
}

bool WatchedDesign::isWatched() const
{
    const juce::ScopedLock sl (lock);
    return watched;
}

void WatchedDesign::loaded (const Hashes& loadedDesign)
{
    const juce::ScopedLock sl (lock);

    if (! watched)
        return;

    design = loadedDesign;
    lost = false;
}

WatchedDesign::Change WatchedDesign::judge (const Hashes& reported)
{
    const juce::ScopedLock sl (lock);

    if (! watched || design.isEmpty())
        return Change::none;

    const bool nowLost = reported != design;

    // A repeated verdict is no change: against design A, the reports A, B, B, A give none, lost,
    // none, regained.
    if (nowLost == lost)
        return Change::none;

    lost = nowLost;
    return lost ? Change::lost : Change::regained;
}

bool WatchedDesign::isLost() const
{
    const juce::ScopedLock sl (lock);
    return watched && lost;
}
