#pragma once

#include "foundation/XTextLookup.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "services/X3rdPartyService.h"
#include "transport/XTCPClient.h"

#include "XFakeMessageBoxPresenter.h"
#include "XScopedTextTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Delivers the messages a text editor posts for its listeners (text changed, Return). */
inline void deliverPosted()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Types a whole text into an editor, as its listeners hear it. */
inline void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    deliverPosted();
}

inline juce::String guiText (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }
inline juce::String messageText (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }

/** A panel control with nothing of its own. */
class PlainControl final : public XControlBaseComponent
{
};

/** The GUI, the English tables, answered boxes and a third-party service
    whose replies are given up after 2 s. */
struct EditorsEnvironment
{
    EditorsEnvironment()
    {
        X3rdPartyService::getInstance().createClients();
        XTCPClient::Timing timing;
        timing.plainReplyTimeout = 2000;
        X3rdPartyService::getInstance().getTCPClient()->setConnectionTiming (timing);
    }

    ~EditorsEnvironment() { X3rdPartyService::deleteInstance(); }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter boxes;
};

/** The colour of a pixel of a component's picture. */
inline juce::Colour pixelOf (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (x, y);
}

/** Whether an area of a picture holds a pixel close to the colour. */
inline bool hasColourIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (std::abs (pixel.getRed() - colour.getRed()) < 40 && std::abs (pixel.getGreen() - colour.getGreen()) < 40
                 && std::abs (pixel.getBlue() - colour.getBlue()) < 40)
                return true;
        }

    return false;
}
