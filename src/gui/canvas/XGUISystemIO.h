#pragma once

#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUIStyle.h"

#include <optional>

/**
    The pin of a connector on the system view. The plain pin is a rounded
    rectangle, red while selected and white otherwise; the kinds below draw
    their own outline or picture in a colour that tells the pin's state.
*/
class XGUISystemIO : public XGUIIO
{
public:
    explicit XGUISystemIO (XComponent* dataModel);

    void paint (juce::Graphics& g) override;

protected:
    /** Drop target red, selected 0xFFC6802F, else the given colour when the
        model point is connected and that colour at alpha 0.4 when not. */
    juce::Colour stateColour (juce::Colour connected) const;

    /** The rounded rectangle over the whole pin. */
    void fillBody (juce::Graphics& g, juce::Colour colour) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISystemIO)
};

//==============================================================================
/**
    A signal pin (audio, logic or control, local or over the network): the
    outline of its kind for the model point's direction, filled in the state
    colour; a point of another direction draws as the plain pin. 15 x 10.
*/
class SystemSignalPin : public XGUISystemIO
{
public:
    struct Look
    {
        XGUIStyle::PinShape input, output, inOut;
        bool network;
    };

    SystemSignalPin (XComponent* dataModel, const Look& look);

    void paint (juce::Graphics& g) override;

private:
    std::optional<XGUIStyle::PinShape> shapeForDirection() const;

    const Look& look;
};

class XGUISystemAudioIO final : public SystemSignalPin          { public: explicit XGUISystemAudioIO (XComponent*); };
class XGUISystemLogicIO final : public SystemSignalPin          { public: explicit XGUISystemLogicIO (XComponent*); };
class XGUISystemControlIO final : public SystemSignalPin        { public: explicit XGUISystemControlIO (XComponent*); };
class XGUISystemNetworkAudioIO final : public SystemSignalPin   { public: explicit XGUISystemNetworkAudioIO (XComponent*); };
class XGUISystemNetworkLogicIO final : public SystemSignalPin   { public: explicit XGUISystemNetworkLogicIO (XComponent*); };
class XGUISystemNetworkControlIO final : public SystemSignalPin { public: explicit XGUISystemNetworkControlIO (XComponent*); };

//==============================================================================
/**
    A port pin (RS-232, RS-485, potentiometer, Ethernet): the rounded body in
    the pink state colour, then the port's picture at (2, 0) in its own size,
    at that colour's opacity, when the picture was loaded. 15 x 10.
*/
class SystemPortPin : public XGUISystemIO
{
public:
    SystemPortPin (XComponent* dataModel, XGUIStyle::SharedImage picture);

    void paint (juce::Graphics& g) override;

private:
    XGUIStyle::SharedImage picture;
};

class XGUISystemRS232IO final : public SystemPortPin     { public: explicit XGUISystemRS232IO (XComponent*); };
class XGUISystemRS485IO final : public SystemPortPin     { public: explicit XGUISystemRS485IO (XComponent*); };
class XGUISystemPotIO final : public SystemPortPin       { public: explicit XGUISystemPotIO (XComponent*); };
class XGUISystemEthernetIO final : public SystemPortPin  { public: explicit XGUISystemEthernetIO (XComponent*); };
