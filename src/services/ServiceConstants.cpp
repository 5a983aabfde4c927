/*
 * Maps a bulk transfer kind to its fixed file name through a table indexed by the kind.
 */
#include "services/ServiceConstants.h"

namespace ServiceConstants
{
    juce::String receiveFileName (int kind)
    {
        static constexpr const char* names[numReceiveFileKinds] =
        {
            "TempNetlistReceiveBuffer",
            "TempSchematicReceiveBuffer",
            "TempDigitalUpgradeReceiveBuffer",
            "TempPresetReceiveBuffer",
            "TempFileReceiveBuffer",
            "TempPanelMiniReceiveBuffer"
        };

        // The range check accepts 0, and it comes before the indexing, so -1 or 6 never reaches
        // the table.
        return juce::isPositiveAndBelow (kind, numReceiveFileKinds) ? juce::String (names[kind]) : juce::String();
    }
}
