#pragma once

#include <juce_core/juce_core.h>

/**
    How the service start-up and shut-down reach the Dante control object,
    which belongs to the Dante control library above the services.

    The Dante control library registers its implementation once, before the
    application starts the services, and takes it away (null) only after they
    are shut down. Without one registered, the start-up and shut-down leave
    the Dante processing alone and say so in a warning line.

    Message thread only, like the start-up and shut-down that call it.
*/
class DanteControlRole
{
public:
    virtual ~DanteControlRole() = default;

    /** Starts the Dante processing of the one Dante control object. */
    virtual void startDanteProcessing() = 0;

    /** Stops the Dante processing of the one Dante control object. */
    virtual void stopDanteProcessing() = 0;

    /** Deletes the one Dante control object; the next use creates a fresh, empty one. */
    virtual void deleteDanteControl() = 0;

    /** Makes the role the one the services use (null: none) and returns the
        one registered before. The role must outlive its use. */
    static DanteControlRole* setInstance (DanteControlRole* role) noexcept;

    /** The registered role, or null. */
    static DanteControlRole* getInstance() noexcept;
};
