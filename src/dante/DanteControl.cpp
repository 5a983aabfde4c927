/*
 * Forwards the service role's Dante calls to the XDanteBase singleton, fetching the instance anew
 * for each start or stop, so no pointer outlives its deletion.
 */
#include "dante/DanteControl.h"

#include "dante/XDanteBase.h"
#include "services/DanteControlRole.h"

#include <juce_events/juce_events.h>

namespace
{
    class DanteBaseControl final : public DanteControlRole
    {
    public:
        void startDanteProcessing() override    { XDanteBase::XgetInstance()->XstartDanteProcessing(); }
        void stopDanteProcessing() override     { XDanteBase::XgetInstance()->XstopDanteProcessing(); }
        void deleteDanteControl() override      { XDanteBase::XdeleteInstance(); }
    };
}

void registerDanteControl()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Never deleted: the services may reach it until the process ends.
    static DanteBaseControl control;
    // The static is built once, so registering again installs the same object.
    DanteControlRole::setInstance (&control);
}
