/*
 * Loads parameter identifiers from XML attribute texts and compares the target path each one
 * reports with the path expected for it. Two small module definitions are installed first, and
 * they decide how the stored channel is taken over: it either stays in the path or becomes 255.
 * Each case goes through one helper that builds an element, loads it, computes the key and returns
 * the path. A log capture spans all the cases, so a warning from any of them fails the test at the
 * end.
 */
#include "XScopedDefinitionLibraries.h"

#include "foundation/XLog.h"
#include "model/XDSPTavrinParameterID.h"

#include <gtest/gtest.h>

namespace
{
    // One parameter for each duplicate policy used by the cases. AUX and MODULE values stored at
    // channel 0 are expected at channel 255, while CHANNEL, AUX_CHNL0 and CHANNEL_AUX values keep
    // channel 0. Changing a policy here changes the expected paths below.
    const juce::String equaliser =
        "<DEFINITION ID=\"1\" NAME=\"PEQ____0\" IS_USE_AUX=\"TRUE\">"
        "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"4\" NAME=\"EQ Bypass\" VT=\"1\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
        "<DSP_PARAMETER ID=\"7\" NAME=\"Level\" VT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "<DSP_PARAMETER ID=\"8\" NAME=\"Output Gain\" VT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX_CHNL0\"/>"
        "<DSP_PARAMETER ID=\"9\" NAME=\"Crosspoint\" VT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
        "<DSP_PARAMETER ID=\"10\" NAME=\"Curve\" VT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
        "</DEFINITION>";

    // Both parameters carry MODTYPE 9, which the NADD___C cases repeat as MT. Being CTL_PARAMETER
    // entries, they are expected under the /CTL prefix even where the element names no DRV_PROC_T.
    const juce::String adder =
        "<DEFINITION ID=\"800304\" NAME=\"NADD___C\">"
        "<CTL_PARAMETER ID=\"0\" NAME=\"Value\" VT=\"0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "<CTL_PARAMETER ID=\"1\" NAME=\"Result\" VT=\"0\" MODTYPE=\"9\" DUPLICATE_POLICY=\"MODULE\"/>"
        "</DEFINITION>";

    /** The target path of a rack identifier read from the element's attributes. */
    juce::String pathReadFrom (const juce::String& attributes)
    {
        // DSP_TYPE and MID are the same for all cases, which is why 12 appears in each path. The
        // attributes must be well-formed XML, because the parsed element is dereferenced at once.
        const auto element = juce::parseXML ("<DSP_CONTROL DSP_TYPE=\"1\" MID=\"12\" " + attributes + "/>");
        XDSPTavrinParameterID identifier;
        identifier.XloadXML (*element);
        // The returned key is dropped; the call comes first so that the path is read after the key
        // has been computed.
        identifier.XgetUniqueKey();
        return identifier.getTargetPath();
    }
}

TEST (StoredParameterBinding, ABindingReadBackReachesTheValueItsModuleHoldsAndNoOtherIsMoved)
{
    XScopedDefinitionLibraries libraries (std::map<juce::String, juce::String> { { "TavrinDSPComponentConf_xml", equaliser },
                                                                             { "TavrinCTLComponentConf_xml", adder } });

    struct Case { const char* name; const char* attributes; const char* path; };
    // A path reads prefix, module name, module ID, MODTYPE, channel, aux and parameter ID. For the
    // first case, A=2 and P=0 with the AUX policy turn C=0 into 255, giving
    // /DSP/PEQ____0/12/0/255/2/0. The channel is left as stored when it is not 0, when MODTYPE
    // differs, or when the module or parameter is unknown.
    const Case cases[] = {
        { "a band value at channel 0", "MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"2\" P=\"0\"", "/DSP/PEQ____0/12/0/255/2/0" },
        { "a module value at channel 0, in the older long form",
          "MOD_DEF_NAME=\"PEQ____0\" MOD_ID=\"12\" MOD_TYPE=\"0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"4\"",
          "/DSP/PEQ____0/12/0/255/0/4" },
        { "a channel value", "MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"0\" P=\"7\"", "/DSP/PEQ____0/12/0/0/0/7" },
        { "a band value of channel 0", "MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"1\" P=\"8\"", "/DSP/PEQ____0/12/0/0/1/8" },
        { "a value per channel and band", "MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"0\" P=\"9\"", "/DSP/PEQ____0/12/0/0/0/9" },
        { "a module value at another channel, which no panel wrote", "MN=\"PEQ____0\" MT=\"0\" C=\"3\" A=\"0\" P=\"4\"",
          "/DSP/PEQ____0/12/0/3/0/4" },
        { "another MODTYPE than the parameter's", "MN=\"PEQ____0\" MT=\"1\" C=\"0\" A=\"0\" P=\"4\"", "/DSP/PEQ____0/12/1/0/0/4" },
        { "a parameter the module lacks", "MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"0\" P=\"20\"", "/DSP/PEQ____0/12/0/0/0/20" },
        { "a module the libraries lack", "MN=\"GEQ____0\" MT=\"0\" C=\"0\" A=\"0\" P=\"4\"", "/DSP/GEQ____0/12/0/0/0/4" },
        { "a byte block at channel 0, by its own prefix", "DRV_PROC_T=\"2\" MN=\"PEQ____0\" MT=\"0\" C=\"0\" A=\"0\" P=\"10\"",
          "/D_B/PEQ____0/12/0/255/0/10" },
        { "a block's module value by the DSP prefix", "MN=\"NADD___C\" MT=\"9\" C=\"0\" A=\"0\" P=\"1\"",
          "/CTL/NADD___C/12/9/255/0/1" },
        { "a block's channel value by the DSP prefix", "MN=\"NADD___C\" MT=\"9\" C=\"1\" A=\"0\" P=\"0\"",
          "/CTL/NADD___C/12/9/1/0/0" },
        { "a block's module value", "DRV_PROC_T=\"1\" MN=\"NADD___C\" MT=\"9\" C=\"255\" A=\"0\" P=\"1\"",
          "/CTL/NADD___C/12/9/255/0/1" },
    };

    XLogCapture log (XUtility::XlogWarning);

    for (const auto& c : cases)
        EXPECT_EQ (pathReadFrom (c.attributes), c.path) << c.name;

    EXPECT_TRUE (log.getMessages().isEmpty()) << "a module the libraries lack is no warning: "
                                              << log.getMessages().joinIntoString (" | ");
}
