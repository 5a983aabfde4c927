#pragma once

#include "containers/DesignLoadOutcome.h"

#include <mutex>
#include <optional>
#include <vector>

/**
    Follows the design loads queued on one device proxy, so that whoever
    watches a device going online learns how its load ended instead of
    inferring it from a load state that other commands change too.

    A load is begun with the remote command that carries it, before it is
    queued; while a begun load has not ended the outcome is pending. The
    family code notes why a load fails as it fails; when the worker reports
    the command's result the load ends, loaded or failed with the noted
    failure (or an unexplained one). The outcome of the last load that ended
    stays until the next one begins.

    Thread: any; the tracker's own lock guards it and nothing is called under it.
*/
class DesignLoadTracker
{
public:
    /** A load carried by this remote command is about to be queued. */
    void begin (int command);

    /** Why the load under way fails; a later note replaces it. */
    void noteFailure (const DesignLoadFailure& failure);

    /** True when the command carries a begun load that has not ended. */
    bool carries (int command) const;

    /** The command ran (or could not be queued, as a failure): true when it
        carried a begun load, which has now ended. */
    bool finish (int command, bool loaded);

    DesignLoadOutcome getOutcome() const;

private:
    mutable std::mutex lock;
    std::vector<int> pendingCommands;
    DesignLoadOutcome lastEnded;
    std::optional<DesignLoadFailure> noted;
};
