#pragma once

#include "gui/canvas/XGUIDSPModuleComponent.h"

/**
    The block of a DSP IO module (the device's audio, logic, control or
    network IO as a module). On a compact device (DSP type 0) it says under
    its name whether the device has physical IO of its kind: "Active
    Physical IO" in green, else "No Physical IO" in grey; not while it moves.
    The device places and removes it: it cannot be copied or deleted.
*/
class XGUIDSPIOModuleComponent : public XGUIDSPModuleComponent
{
public:
    using XGUIDSPModuleComponent::XGUIDSPModuleComponent;

    void XobjectInitialize() override;

    /** The active input and output counts, then the module's reading. */
    void XobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;

    bool XcanDelete() const override    { return false; }
    bool XcanCopy() const override      { return false; }

    int getActiveInputCount() const noexcept     { return activeInputCount; }
    int getActiveOutputCount() const noexcept    { return activeOutputCount; }

private:
    int activeInputCount = 0;
    int activeOutputCount = 0;
};
