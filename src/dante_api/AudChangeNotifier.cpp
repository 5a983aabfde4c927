/*
 * Passes admitted change bits to the registered callback, dropping rather than queuing any change
 * raised while that callback is still running.
 */
#include "dante_api/AudChangeNotifier.h"

void aud_runtime_notify_change (aud_change_notifier_t* notifier, uint32_t changes)
{
    if (notifier == nullptr || notifier->callback == nullptr || notifier->inCallback)
        return;

    const uint32_t admitted = changes & notifier->mask;

    if (admitted == 0)
        return;

    notifier->inCallback = true;
    notifier->callback (notifier->context, admitted);
    notifier->inCallback = false;
}
