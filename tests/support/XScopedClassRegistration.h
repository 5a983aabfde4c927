#pragma once

#include "model/XObjectClassRegistry.h"

#include <utility>

/**
    Tells the factory how to build a class of the type identifier table while
    it lives, and puts back the creator registered before (or none) when it
    goes. Header only: the test program links the model library.
*/
class XScopedClassRegistration
{
public:
    XScopedClassRegistration (juce::String nameToRegister, XObjectClassRegistry::XCreator creator)
        : className (std::move (nameToRegister)),
          previous (XObjectClassRegistry::XfindCreator (className)),
          registered (XObjectClassRegistry::XregisterClass (className, std::move (creator)))
    {
    }

    ~XScopedClassRegistration()
    {
        if (! registered)
            return;

        if (previous != nullptr)
            XObjectClassRegistry::XregisterClass (className, std::move (previous));
        else
            XObjectClassRegistry::XunregisterClass (className);
    }

    bool isRegistered() const noexcept { return registered; }

private:
    juce::String className;
    XObjectClassRegistry::XCreator previous;
    bool registered;

    JUCE_DECLARE_NON_COPYABLE (XScopedClassRegistration)
};
