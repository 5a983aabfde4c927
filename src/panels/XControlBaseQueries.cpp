/*
 * Answers questions about what a control is bound to and builds the texts that describe the
 * binding. The queries test sourceKind before they use the definition or a typed view, and fall
 * back to a fixed answer when the binding is missing or of another kind. Where a control has
 * several identifiers, the first one speaks for it. Device, module and parameter names come from a
 * project directory, searched for in the control's own surroundings and, for the description, in
 * the modules of its parent panel as well.
 */
#include "panels/XControlBaseComponent.h"

#include "containers/ProjectDeviceDirectory.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "text/XTextTables.h"

namespace
{
    // The interface text "Unknown", also the device name of a generic binding
    // that names no device.
    constexpr int unknownTextRow = 60;

    // A channel or auxiliary index that addresses none.
    constexpr juce::uint8 noIndex = 255;

    // A null definition passes through the cast as null, so callers need one test for both a
    // missing definition and one of another class.
    const XDSPParameterDefinition* asDSPDefinition (const XParameterDefinition* definition)
    {
        return dynamic_cast<const XDSPParameterDefinition*> (definition);
    }
}

//==============================================================================
XDSPParameterID* XControlBaseComponent::XgetFirstParameterID() const noexcept
{
    // On an empty array getFirst gives null, which callers have to check.
    return parameterIDs.getFirst();
}

bool XControlBaseComponent::XhasParameterID() const noexcept
{
    return ! parameterIDs.isEmpty();
}

// Compares the first identifiers only. If either control has none, they count as the same, so true
// does not prove that both are bound.
bool XControlBaseComponent::XhasSameParameterID (const XControlBaseComponent& other) const
{
    auto* mine = XgetFirstParameterID();
    auto* theirs = other.XgetFirstParameterID();

    if (mine == nullptr || theirs == nullptr)
        return true;

    return mine->XisEqual (*theirs);
}

bool XControlBaseComponent::XisDefinitionParameterKind (int kind) const
{
    // Without an own-device DSP definition the answer is false for any kind asked for.
    auto* dsp = sourceKind == ownDevice ? asDSPDefinition (definition) : nullptr;
    return dsp != nullptr && dsp->XgetMiniControlType() == kind;
}

bool XControlBaseComponent::XisBinaryParameter() const
{
    return sourceKind == ownDevice && definition != nullptr && definition->XgetValueType() == 4;
}

bool XControlBaseComponent::XisPeriodicRead() const
{
    // Reads the typed views rather than casting the identifier; a missing view gives false.
    if (sourceKind == thirdParty && thirdPartyView != nullptr)
        return thirdPartyView->isPeriodicRead();

    if (sourceKind == generic && genericView != nullptr)
        return genericView->isPeriodicRead();

    return false;
}

int XControlBaseComponent::XgetChannelID() const
{
    auto* first = XgetFirstParameterID();
    // The fallback 0 is also the index of the first channel; XhasParameterID tells the two apart.
    return first != nullptr ? first->XgetChannelID() : 0;
}

juce::String XControlBaseComponent::XgetOwnerName() const
{
    auto* first = XgetFirstParameterID();
    return first != nullptr ? first->XgetModuleName() : juce::String();
}

juce::String XControlBaseComponent::XgetParameterNameText() const
{
    auto* own = getFirstOwnDeviceID();

    if (own == nullptr)
        return {};

    // The refresh has to come before the read. It acts on the identifier, so this const query is
    // not purely a read.
    own->xrefreshTargetPath();
    return own->getTargetPath();
}

int XControlBaseComponent::XgetProcessorType() const
{
    auto* own = getFirstOwnDeviceID();
    return own != nullptr ? own->getProcessingKind() : 3;
}

bool XControlBaseComponent::XgetThirdToggle() const
{
    auto* dsp = sourceKind == ownDevice ? asDSPDefinition (definition) : nullptr;
    // Without a DSP definition the toggle and increment queries answer true, while XgetThirdType
    // answers 0.
    return dsp == nullptr || dsp->XisThirdPartyToggle();
}

bool XControlBaseComponent::XgetThirdInc() const
{
    auto* dsp = sourceKind == ownDevice ? asDSPDefinition (definition) : nullptr;
    return dsp == nullptr || dsp->XisThirdPartyIncrement();
}

int XControlBaseComponent::XgetThirdType() const
{
    auto* dsp = sourceKind == ownDevice ? asDSPDefinition (definition) : nullptr;
    return dsp != nullptr ? dsp->XgetThirdPartyType() : 0;
}

bool XControlBaseComponent::XisModuleTypeOne() const
{
    if (sourceKind == ownDevice && definition != nullptr)
        return definition->XgetModuleType() == 1;

    // Bindings without an own-device definition count as module type 1.
    return true;
}

bool XControlBaseComponent::XisPresettable() const
{
    return sourceKind == ownDevice && definition != nullptr && definition->XisPresettable();
}

void XControlBaseComponent::XcollectGenericProtocol (juce::Array<int>& protocols) const
{
    // Adds to the caller's array without clearing it and skips a protocol already listed, so one
    // array can be passed through several controls.
    if (sourceKind == generic && genericView != nullptr)
        protocols.addIfNotAlreadyThere (genericView->getProtocolID());
}

//==============================================================================
juce::String XControlBaseComponent::XgetBindingDescription()
{
    // The unknown text is the answer whenever the identifier, the directory or a known kind of
    // binding is missing.
    auto description = XUtility::XgetGUIText (unknownTextRow);
    auto* first = XgetFirstParameterID();

    if (first == nullptr)
        return description;

    // Has to precede the directory search: a third-party description needs no directory and would
    // otherwise be lost when none is found.
    if (sourceKind == thirdParty)
        return first->getDescriptionName();

    auto* directory = findBindingDirectory();

    if (directory == nullptr)
        return description;

    const auto deviceID = first->XgetDevicePermID();

    if (sourceKind == generic)
    {
        const auto deviceName = deviceID != 0 ? directory->XgetChildName (deviceID)
                                              : XUtility::XgetGUIText (unknownTextRow);
        return deviceName + "\n" + first->getDescriptionName();
    }

    if (sourceKind != ownDevice)
        return description;

    const auto moduleID = first->XgetComponentID();

    // Channel index 0 with auxiliary index 1 reads "Ch: 1 Aux: 2".
    return directory->XgetChildName (deviceID)
         + "\n" + directory->XgetDSPDeviceModuleName (deviceID, moduleID)
         + "\nCh: " + juce::String (first->XgetChannelID() + 1)
         + " Aux: " + juce::String (first->XgetAuxID() + 1)
         + " - " + directory->XgetDSPDeviceParameterName (deviceID, moduleID, first->XgetParamID());
}

// The control's own directory wins. Otherwise the first module of the parent panel that leads to
// one decides; null modules are skipped, and null is returned if the search fails.
ProjectDeviceDirectory* XControlBaseComponent::findBindingDirectory()
{
    if (auto* directory = findDeviceDirectory())
        return directory;

    if (auto* panel = dynamic_cast<XExpandableControlPanelContainer*> (XgetParentObject()))
        for (auto* module : panel->getModules())
            if (auto* directory = module != nullptr ? dynamic_cast<ProjectDeviceDirectory*> (module->XfindProjectContainer()) : nullptr)
                return directory;

    return nullptr;
}

void XControlBaseComponent::XupdateParameterLabel()
{
    // An existing label is never overwritten, so a new binding gets a new label only after the old
    // one has been cleared. Controls with several identifiers get none here.
    if (parameterLabel.isNotEmpty() || sourceKind != ownDevice || parameterIDs.size() != 1)
        return;

    auto* own = getFirstOwnDeviceID();
    auto* directory = findDeviceDirectory();

    if (own == nullptr || directory == nullptr)
        return;

    const auto name = directory->XgetDSPDeviceParameterName (own->XgetDevicePermID(), own->XgetComponentID(),
                                                             own->XgetParamID());
    const auto channel = own->XgetChannelID();
    const auto aux = own->XgetAuxID();

    // The most specific form is tested first. With useAux, channel 0 and auxiliary 2 give "In 1
    // Out 3"; without useAux the same pair gives "Ch 1". With channel 255, auxiliary 4 gives "Band
    // 5" if the control is per output or per frequency, and otherwise the bare name remains.
    if (useAux && channel != noIndex && aux != noIndex)
        parameterLabel = "In " + juce::String (channel + 1) + " Out " + juce::String (aux + 1) + " " + name;
    else if (channel != noIndex)
        parameterLabel = "Ch " + juce::String (channel + 1) + " " + name;
    else if (aux != noIndex && (isPerOutput() || isPerFrequency()))
        parameterLabel = "Band " + juce::String (aux + 1) + " " + name;
    else
        parameterLabel = name;
}
