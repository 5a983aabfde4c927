/*
 * Swaps the Avahi back end in as the Dante API's adapter on construction and puts the earlier one
 * back on destruction, so nested registrations must end in reverse order.
 */
#include "app/DnsSdRegistration.h"

#include "dante_api/AvahiDnsSd.h"
#include "foundation/XLog.h"

#include <juce_events/juce_events.h>

DnsSdRegistration::DnsSdRegistration()
    : backEnd (std::make_unique<dante_api::AvahiDnsSd>())
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! backEnd->isRunning())
        XUtility::XlogMessageString (XUtility::XlogError, "DnsSdRegistration: No DNS-SD daemon (Avahi) answers: "
                                                              + juce::String (backEnd->getStartError())
                                                              + ". Dante devices will not be found until it runs and the "
                                                                "application is started again.");

    previous = dante_api::setDnsSdAdapter (backEnd.get());
}

DnsSdRegistration::~DnsSdRegistration()
{
    // Runs before the members are destroyed, so the API has let go of the back end by the time it
    // is deleted.
    dante_api::setDnsSdAdapter (previous);
}

bool DnsSdRegistration::isDaemonRunning() const noexcept
{
    return backEnd->isRunning();
}
