#include "XFreePort.h"

#include <juce_core/juce_core.h>

namespace XFreePort
{
    int XpickFreeUdpPort()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            juce::DatagramSocket probe (false);

            // JUCE makes its sockets reusable; the probe must not be, so that it collides with every holder.
            probe.setEnablePortReuse (false);

            if (probe.bindToPort (0))
            {
                const int port = probe.getBoundPort();

                if (port > 0)
                    return port;
            }
        }

        return 0;
    }
}
