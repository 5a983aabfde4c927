#pragma once

#include "dante/XDanteProcessDevice.h"
#include "dante_api/AudErrors.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"

#include <cstring>

struct dr_request_t;

/** The texts and ids of the routing processor's lines, shared by its source files. Any thread. */
namespace DanteRoutingText
{
    inline juce::String apiErrorText (aud_error_t code)
    {
        aud_errbuf_t buffer {};
        return aud_error_text (code, buffer);
    }

    inline juce::String routingErrorText (aud_error_t code)
    {
        aud_errbuf_t buffer {};
        return dr_error_text (code, buffer);
    }

    /** A text the API gives (UTF-8, maybe null) as a string; empty for null. */
    inline juce::String textOf (const char* text)
    {
        return text != nullptr ? XUtility::textFromUtf8Bytes (text, std::strlen (text)) : juce::String();
    }

    /** "XDanteRouteProcessor->" + operation + ": " + suffix. */
    inline juce::String line (const char* operation, const juce::String& suffix)
    {
        return "XDanteRouteProcessor->" + juce::String (operation) + ": " + suffix;
    }

    inline void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    inline juce::String requestIdText (dr_request_t* id)
    {
        return juce::String::formatted ("0x%lx", (unsigned long) (juce::pointer_sized_uint) id);
    }

    inline XDanteProcessDevice::RequestId requestNumber (dr_request_t* id)
    {
        return (XDanteProcessDevice::RequestId) id;
    }
}
