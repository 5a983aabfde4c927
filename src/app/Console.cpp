#include "Console.h"

Console::Console()
{
    setSize (800, 600);
}

Console::~Console() = default;

bool Console::XrequestShutdown()
{
    // Nothing can hold the application open yet: there is no project to close.
    return true;
}

void Console::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
