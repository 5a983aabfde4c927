/*
 * Passes questions and settings about a control's bound parameters on to other members of the same
 * class. Where no identifier, definition or suitable module exists, the getters answer with a
 * fixed fallback. The setters hand their argument on unchanged, while rebindToModule runs several
 * steps in a set order.
 */
#include "panels/XControlBaseComponent.h"

#include "model/XDSPParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "schematic/XCompilableComponent.h"

int XControlBaseComponent::getBoundParameterCount() const
{
    return parameterIDs.size();
}

juce::String XControlBaseComponent::getFirstParameterOwnerName() const
{
    return XgetOwnerName();
}

// A null module or one of another type fails the cast and gives 0.
int XControlBaseComponent::getModuleDSPType (XComponent* module) const
{
    auto* compilable = dynamic_cast<XCompilableComponent*> (module);
    return compilable != nullptr ? compilable->XgetDSPType() : 0;
}

void XControlBaseComponent::setBoundParameterDSPType (int dspType)
{
    XsetParameterUpdateMode (dspType);
}

// maximum is written only when the result is true; otherwise the caller's variable keeps its
// contents.
bool XControlBaseComponent::getParameterDefinitionMaximum (int& maximum) const
{
    if (getDefinition() == nullptr)
        return false;

    maximum = getDefinition()->XgetMaximum();
    return true;
}

void XControlBaseComponent::setControlMaximum (int maximum)
{
    XsetMaximumValue (maximum);
}

bool XControlBaseComponent::usesAuxIndex() const
{
    return XisUseAux();
}

void XControlBaseComponent::setChannelOnlineDisabled (bool isDisabled)
{
    setOnlineDisabled (isDisabled);
}

void XControlBaseComponent::setBoundParameterOwner (juce::uint16 moduleComponentID, juce::uint16 deviceComponentID)
{
    XsetDSPParameterModuleComponentID (moduleComponentID);
    XsetDSPParameterDeviceComponentID (deviceComponentID);
}

void XControlBaseComponent::setBoundParameterChannel (juce::uint8 channel)
{
    XsetDSPParameterChannelID (channel);
}

void XControlBaseComponent::setBoundParameterAux (juce::uint8 aux)
{
    XsetDSPParameterAuxID (aux);
}

// Without an own-device identifier the answer is -1, not the 0 of getModuleDSPType.
int XControlBaseComponent::getOwnDeviceParameterDSPType() const
{
    auto* own = getFirstOwnDeviceID();
    return own != nullptr ? own->getDSPType() : -1;
}

// Only the first identifier is asked; 0xFF is returned when none is bound.
int XControlBaseComponent::getBoundParameterChannel() const
{
    auto* first = XgetFirstParameterID();
    return first != nullptr ? (int) first->XgetChannelID() : 0xFF;
}

void XControlBaseComponent::rebuildParameterKeys()
{
    XrebuildKeySet();
}

// Listeners are told last, when the new binding is in place.
void XControlBaseComponent::rebindToModule (XComponent* module)
{
    XreleaseAllDSPProxy();
    XconnectDevice (dynamic_cast<XCompilableComponent*> (module));
    XrefreshFromProxy();
    notifyValueChanged();
}
