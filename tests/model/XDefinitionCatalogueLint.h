#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

/**
    The rules the shipped definition documents keep beyond what the loaders
    check: a plain frame, identifiers that are decimal, unique across every
    document and of the family their library holds, unique names per library,
    exact flags, blank-separated token lists, known category keys, OEM texts,
    images that exist, eight-character module names, and rack devices whose
    names no DSP module takes. Hardware and modules besides: processors name
    fixed modules of one family, sampling rates 0 to 2 and one core (two on a
    rack processor); IO boards carry group-3 counts of the card kinds, name a
    card module that fits their points and keep their point range and rate;
    DSP modules carry both cost elements, name existing processors and
    modules, exclude each other in pairs, exclude sampling rates 0 to 2 only,
    share costs and limit placements only in ways the compile honours, take
    fixed cost tables only as the FIR filters and the room combiner and within
    those tables, offer bands exactly when multi-frequency, and hold parameters
    with sound identifiers, codes and defaults, repeated per auxiliary index
    only in modules that use it, with THIRD_TYPE 0 to 3 and a known
    MINI_CONTROL_TYPE. Devices and their models besides: a device's
    processor, boot identifier, IO boards (by NAME and identifier) and control
    protocol exist, it has at most 24 slots, a default Dante board for every
    rate of its processor, and a CHILD layout holding the element its class
    loads; a model names factory proxy and network-view classes, a boot
    identifier of its own, model names of devices and IO boards that exist.

    Test code: the catalogue tests run it over the embedded documents and over
    small bad documents, one per rule.
*/
namespace XDefinitionCatalogueLint
{
    /** One library document: its resource name, the library kind it loads
        into and its bytes as stored. */
    struct Document
    {
        juce::String resourceName;
        int kind = 0;
        std::string bytes;
    };

    /** Whether an embedded resource of this name exists. */
    using ResourceCheck = std::function<bool (const juce::String& resourceName)>;

    /** The bytes of an embedded resource of this name, or nothing. */
    using ResourceReader = std::function<std::optional<std::string> (const juce::String& resourceName)>;

    /** The 18 embedded library documents in loading order. */
    std::vector<Document> getShippedDocuments();

    /** Every breach, one line each, naming the document and, for a
        definition, its identifier: "TavrinControlComponentConf_xml: ID 112000:
        ..." (a definition without a usable identifier is named by its position,
        "DEFINITION #3"). Empty when the documents keep every rule. The document
        "TavrinDeviceProcessorConf_xml" must open with a comment before its
        declaration; every other one with the declaration itself. */
    juce::StringArray lint (const std::vector<Document>& documents, const ResourceCheck& resourceExists);

    /** lint with the resources' bytes besides, which the CHILD layouts of
        device definitions are read from (without them every CHILD names no
        resource). */
    juce::StringArray lint (const std::vector<Document>& documents, const ResourceCheck& resourceExists,
                            const ResourceReader& readResource);

    /** lint with the embedded resource table as the resource check and reader. */
    juce::StringArray lint (const std::vector<Document>& documents);

    /** The 50 category keys of the component library (CAT1 and CAT2). */
    const juce::StringArray& getCategoryKeys();
}
