/*
 * Checks for a display before JUCE starts and, without one, prints a message to standard error and
 * exits with code 1.
 */
#include "app/HarborlineApplication.h"
#include "gui/widgets/XDisplayPreparation.h"

#include <iostream>

namespace
{
    juce::JUCEApplicationBase* createApplication()
    {
        return new HarborlineApplication();
    }
}

int main (int argc, char* argv[])
{
    const XDisplayPreparation display;

    if (! display.XisReady())
    {
        std::cerr << XDisplayPreparation::XgetNoDisplayMessage (argv[0]);
        return 1;
    }

    // Must be set before JUCE's main runs, which calls it to create the application.
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
