// A DSP module's parameter values as outside files bring them: a module
// parameter file the user imports, or the module's element of a project or
// schematic file (its presets, current values and editing attributes), read
// through the real classes and the shipped module definitions; then the
// values regenerated, saved, copied, exported and pasted as the editors do.
// The first byte picks the module among the shipped DSP processing modules,
// the second its input and output channels and its frequency count, the
// third's low bit whether the rest is a parameter file or a module element.

#include "support/FuzzSupport.h"
#include "support/ModelFuzzing.h"

#include "foundation/XXmlText.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"
#include "model/XTypeIdentifiers.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XModuleParamCopyBuffer.h"
#include "schematic/XSchematicClasses.h"

#include <juce_events/juce_events.h>

namespace
{
    /** A processing module with the buffer slots a compile would fill; the
        values need none of them. */
    class FuzzModule final : public XCompilableComponent
    {
    public:
        juce::uint16 XgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override          { return 0; }
        void XreleaseIOBuffer (int, juce::uint16) override                                  {}
        juce::uint16 XgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override    { return 0; }
        juce::uint16 XgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override   { return 0; }
        int XgetParameterProcessingKind (int valueType) const override                      { return valueType == 4 ? 2 : 0; }

        void setFrequencies (int count)     { setFrequencyCount (count); }
    };

    juce::Array<int> moduleTypes;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // This thread is the message thread the model expects.
    juce::MessageManager::getInstance();
    XregisterModelClasses();
    XregisterSchematicClasses();
    XObjectClassRegistry::XregisterClass ("XDSPCompilableComponent", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<FuzzModule>();
    });

    auto& manager = FuzzSupport::loadShippedDefinitions();

    for (auto typeID : manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDSP))
        if (auto* row = XTypeIdentifiers::XfindTypeIdentifier (typeID))
            if (row->className != nullptr && juce::String (row->className) == "XDSPCompilableComponent")
                moduleTypes.add (typeID);

    moduleTypes.sort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 3 || moduleTypes.isEmpty())
        return 0;

    const auto typeID = moduleTypes[data[0] % moduleTypes.size()];
    const int shapeByte = data[1];
    const bool isParameterFile = (data[2] & 1) != 0;
    data += 3;
    size -= 3;

    auto module = FuzzSupport::createObjectAs<FuzzModule> (typeID);
    auto other = FuzzSupport::createObjectAs<FuzzModule> (typeID);

    if (module == nullptr || other == nullptr)
        return 0;

    for (auto* m : { module.get(), other.get() })
    {
        m->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1 + (shapeByte & 7));
        m->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, (shapeByte >> 3) & 3);
        m->setFrequencies (shapeByte >> 5);
        m->xreGenerateCurrentValueList (true, false, 0);
    }

    if (isParameterFile)
    {
        juce::String error;
        module->XimportCurrentValueFromFile (FuzzSupport::writeScratchFile ("parameters.xml", data, size), error);
    }
    else
    {
        // Project and schematic files are read through the system's guarded parser.
        const auto element = XUtility::parseXmlText (FuzzSupport::toText (data, size));

        if (element == nullptr || ! module->XloadXML (*element))
            return 0;
    }

    juce::MemoryOutputStream saved;
    module->XsaveXML (saved, true, false, false);

    module->XobjectClone (*other, true);
    module->xreGenerateCurrentValueList (false, false, 0);

    juce::Array<XModulePresetValue*> list;

    for (int presetID = 0; presetID < XModulePreset::numStoredPresets; ++presetID)
        module->XcollectPresetExportValues (presetID, list, "module", "data");

    module->XapplyPreset (0);
    module->XcopyPreset (0, 1);

    if (module->XcopyToParamCopyBuffer())
        other->XpasteFromParamCopyBuffer();

    XModuleParamCopyBuffer::getInstance().clear();

    juce::String error;
    module->XexportCurrentValueToFile (FuzzSupport::getScratchFolder().getChildFile ("exported.xml"), error);
    return 0;
}
