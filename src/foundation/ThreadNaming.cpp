/*
 * Cuts a name to the system's limit before setting it on the calling thread.
 */
#include "foundation/ThreadNaming.h"

#include "foundation/XUtf8Decoding.h"

#include <pthread.h>

namespace XUtility
{
void nameCurrentThread (const juce::String& name)
{
    ::pthread_setname_np (::pthread_self(), leadingUtf8Bytes (name, maxThreadNameBytes).toRawUTF8());
}
}
