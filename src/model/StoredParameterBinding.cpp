/*
 * Redirects a stored binding to the place where its module keeps the value. moveToHeldValue finds
 * the module by name, heldAddress corrects the channel, and the prefix test then looks the
 * parameter up under the corrected address. Both steps rely on parameterOf, and a binding it
 * cannot match keeps its stored channel and prefix.
 */
#include "model/StoredParameterBinding.h"

#include "model/ParameterScopes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XParameterDefinition.h"

namespace
{
    constexpr juce::uint8 moduleWideChannel = 255;
    constexpr int dspPrefix = 0, controlLogicPrefix = 1;

    const XParameterDefinition* parameterOf (const XDSPModuleDefinition& module, const XDSPParamAddress& address)
    {
        // The index alone is not enough: an address whose module type differs from the
        // definition's counts as unknown.
        auto* parameter = module.xfindParameterDefinitionByIndex (address.getParameter());
        return parameter != nullptr && parameter->XgetModuleType() == address.getModuleType() ? parameter : nullptr;
    }
}

XDSPParamAddress StoredParameterBinding::heldAddress (const XDSPModuleDefinition& module, const XDSPParamAddress& stored)
{
    auto* parameter = parameterOf (module, stored);

    if (parameter == nullptr || stored.getChannel() != 0)
        return stored;

    const int policy = parameter->XgetDuplicatePolicy();

    if (policy != ParameterScopes::perModule && policy != ParameterScopes::perAux)
        return stored;

    // Only the channel changes, so a perAux value stored at channel 0, aux 3 goes to channel 255,
    // aux 3.
    auto held = stored;
    held.setChannel (moduleWideChannel);
    return held;
}

void StoredParameterBinding::moveToHeldValue (XDSPTavrinParameterID& identifier)
{
    const auto name = identifier.XgetModuleName();

    if (name.isEmpty())
        return;

    auto* module = dynamic_cast<const XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetInstance().findDefinition (name));

    if (module == nullptr)
        return;

    const auto held = heldAddress (*module, identifier.getAddress());
    identifier.XsetChannelID (held.getChannel());

    if (identifier.getProcessingKind() == dspPrefix
        && dynamic_cast<const XCTLParameterDefinition*> (parameterOf (*module, held)) != nullptr)
        identifier.setProcessingKind (controlLogicPrefix);
}
