#pragma once

#include <juce_core/juce_core.h>

/**
    What a project tells the objects inside it about its devices: the names
    of devices, of their DSP modules and of the modules' parameters, and which
    rack DSP device runs the schedule or the controller. Panel controls use it
    to describe and label their bindings and to resolve the two stand-in
    device identifiers 65535 and 65534.

    The project container implements it; a component finds its project
    (XComponent::XfindProjectContainer) and looks at it as this role. Names
    that cannot be found are empty texts. Message thread only.
*/
class ProjectDeviceDirectory
{
public:
    /** The flag a rack DSP device carries for XfindFlaggedDSPDevice. */
    enum Flag
    {
        scheduleOption      = 0,    ///< SCHEDULE_OPTION
        controllerOption    = 1     ///< CONTROLLER_OPTION
    };

    virtual ~ProjectDeviceDirectory() = default;

    /** The name of the project child (device) with the component identifier. */
    virtual juce::String XgetChildName (juce::uint16 componentID) const = 0;

    /** The name of a module of a device. */
    virtual juce::String XgetDSPDeviceModuleName (juce::uint16 deviceComponentID,
                                                  juce::uint16 moduleComponentID) const = 0;

    /** The name of a parameter of a device's module. */
    virtual juce::String XgetDSPDeviceParameterName (juce::uint16 deviceComponentID,
                                                     juce::uint16 moduleComponentID,
                                                     int parameterNumber) const = 0;

    /** The component identifier of the first rack DSP device carrying the
        flag; 0 when there is none. */
    virtual juce::uint16 XfindFlaggedDSPDevice (int which) const = 0;
};
