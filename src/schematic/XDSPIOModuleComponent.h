#pragma once

#include "schematic/XDSPCompilableComponent.h"

/**
    A DSP IO module: the processing module between a kind of physical IO of
    the device (audio, Dante audio, logic or control) and the rest of the
    schematic. An input IO module (a source module by its definition) offers
    the physical inputs on its output points; an output IO module takes
    signals on its input points to the physical outputs. Its points are
    ordinary compilable points linked to the card modules' physical points.

    It knows how many of its first points stand for physical IO the device
    really has (the active counts, set by the schematic), draws them marked,
    mirrors point labels to the linked physical side, and on a Dante module
    refuses an empty or repeated label on its inputs. A compact-family
    module (DSP type 0) offers no channel rows (10 and 11).

    Owned by its schematic; message thread only.
*/
class XDSPIOModuleComponent : public XDSPCompilableComponent
{
public:
    /** The label colour of points that stand for existing physical IO. */
    static constexpr juce::uint32 activePointLabelColour = 0xFF00EE33;

    //==============================================================================
    /** Both active counts 0, then the processing-module reset. */
    void XobjectInitialize() override;

    /** The processing-module copy; then, on an IO module target, both active
        counts (its physical point type stays its own). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The processing-module rows; on DSP type 0 rows 10 and 11 are cleared. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named drawing; with active points, "Active Physical IO" and a
        frame over them, and their labels marked (activePointLabelColour). */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** IO modules are placed by the device, not by hand. */
    bool XisRemovable() override;
    bool XisCopyable() override;

    /** On a Dante module's input points: the Dante label rule (compared with
        its other inputs of point type 0); otherwise the module's check. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;

    /** Mirrors the label of an input or output point to the parent as a
        point of the opposite direction, the module's physical point type and
        the point's own number. In/out points are not mirrored. True. */
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    int XgetActivePhysicalInputCount() const override;
    int XgetActivePhysicalOutputCount() const override;

    //==============================================================================
    /** The schematic's count of physical IO of the module's type: a source
        module takes it as its active outputs, any other as its active
        inputs; a module with change listeners then posts a change message. */
    void setActivePhysicalCount (int count);

    int getPhysicalPointType() const noexcept       { return physicalPointType; }

protected:
    explicit XDSPIOModuleComponent (int pointType);

private:
    const int physicalPointType;
    int activeInputs = 0;
    int activeOutputs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPIOModuleComponent)
};

//==============================================================================
/** Analog audio IO modules (3, 4, 116, 117): physical point type 4. */
class XDSPAudioIOModuleComponent final : public XDSPIOModuleComponent
{
public:
    XDSPAudioIOModuleComponent() : XDSPIOModuleComponent (4) {}
};

/** Dante IO modules (63, 64): physical point type 2. */
class XDSPNetworkIOModuleComponent final : public XDSPIOModuleComponent
{
public:
    XDSPNetworkIOModuleComponent() : XDSPIOModuleComponent (2) {}
};

/** Logic IO modules (73, 74, 118, 119, 121): physical point type 5. */
class XDSPLogicIOModuleComponent final : public XDSPIOModuleComponent
{
public:
    XDSPLogicIOModuleComponent() : XDSPIOModuleComponent (5) {}
};

/** Control IO modules (122, 123): physical point type 8. */
class XDSPControlIOModuleComponent final : public XDSPIOModuleComponent
{
public:
    XDSPControlIOModuleComponent() : XDSPIOModuleComponent (8) {}
};
