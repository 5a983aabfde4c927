#pragma once

#include "gui/canvas/SchematicPinLook.h"

/** A pin of a DSP schematic block; it draws and connects as the plain pin. */
class XGUIDSPIO : public XGUIIO
{
public:
    using XGUIIO::XGUIIO;
};

/** The local pins of DSP modules: audio, logic and control outlines. */
class XGUIDSPLocalAudioIO final : public SchematicLocalPin<XGUIDSPIO>    { public: explicit XGUIDSPLocalAudioIO (XComponent*); };
class XGUIDSPLocalLogicIO final : public SchematicLocalPin<XGUIDSPIO>    { public: explicit XGUIDSPLocalLogicIO (XComponent*); };
class XGUIDSPLocalControlIO final : public SchematicLocalPin<XGUIDSPIO>  { public: explicit XGUIDSPLocalControlIO (XComponent*); };

//==============================================================================
/**
    The pin of one physical channel on a card block: the physical pin outline
    (open for inputs, closed for the others) in green (0xFF009000, free
    0x66009000) with a thin black edge and the kind's letters in light grey.

    One physical channel takes one cable at most: a connected pin refuses
    every further drop, outputs included; a free input takes an output or
    in/out pin of its own type, a free output an input or in/out pin. A cable
    never joins two card blocks.
*/
class DSPPhysicalPin : public XGUIIO,
                       public juce::SettableTooltipClient
{
public:
    DSPPhysicalPin (XComponent* dataModel, const char* letterCode, const char* tooltipText);

    void paint (juce::Graphics& g) override;
    bool XacceptsConnection (const PinConnectionRule::Pin& other) override;

    /** False for one owner, and for two card modules. */
    bool XownersDiffer (const XComponent* ownerA, const XComponent* ownerB) const override;

    const juce::String& getLetterCode() const noexcept     { return letters; }

private:
    juce::String letters;
};

class XGUIDSPPhysicalAudioIO final : public DSPPhysicalPin     { public: explicit XGUIDSPPhysicalAudioIO (XComponent*); };
class XGUIDSPPhysicalLogicIO final : public DSPPhysicalPin     { public: explicit XGUIDSPPhysicalLogicIO (XComponent*); };
class XGUIDSPPhysicalControlIO final : public DSPPhysicalPin   { public: explicit XGUIDSPPhysicalControlIO (XComponent*); };
