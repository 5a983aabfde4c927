/*
 * Compares two ways of reading definition documents: DefinitionDocument::parse and the framework's
 * XML parser behind XUtility::parseXmlText. The shipped documents are first compared element by
 * element, then whole libraries are loaded through two managers and each loaded definition is
 * turned into a list of text lines that must match. The second manager reads through a source that
 * adds a document type declaration, so the comparison means something only while parse returns
 * null for such text, which the first test asserts. The last two tests feed small hand-written
 * documents to a single library: some that both ways must refuse, and some that only the framework
 * reads.
 */
#include "model/DefinitionDocument.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "foundation/XXmlText.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    using Manager = XDefinitionLibraryManager;

    // The lookup's result is not passed on, so a name that is not found shows up later, when the
    // returned text fails the caller's null checks on the parsed trees.
    juce::String shippedText (const char* resourceName)
    {
        juce::String text;
        XDefinitionDocumentSource::XgetEmbeddedDocuments().XgetDocumentText (resourceName, text);
        return text;
    }

    // A document type declaration without entities changes nothing the
    // framework reads, but keeps a document away from DefinitionDocument: the
    // libraries then load it the framework's way, as they did before it.
    juce::String routedToTheFramework (const juce::String& text)
    {
        // The declaration has to stand after an XML header and before the root, so the text is
        // split where the root tag begins: a header followed by <TAVRIN> becomes header,
        // declaration, line break, <TAVRIN>. When the tag is not found the index is -1, the first
        // substring is empty and the second is the whole text, so the declaration lands at the
        // very front.
        const auto root = text.indexOf ("<TAVRIN>");
        return text.substring (0, root) + "<!DOCTYPE TAVRIN>\n" + text.substring (root);
    }

    // Stands in for the embedded source under the same resource names, so a manager given this
    // source loads the same documents with only the declaration added.
    class FrameworkRoutedDocuments final : public XDefinitionDocumentSource
    {
    public:
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            // The found flag is kept apart because the text is rewritten whether or not the lookup
            // succeeded; the caller still gets the embedded source's own answer.
            const auto found = XgetEmbeddedDocuments().XgetDocumentText (resourceName, text);
            text = routedToTheFramework (text);
            return found;
        }
    };

    //==============================================================================
    // Every element child's tag and attributes in order, through both trees at once.
    void expectSameElements (const DefinitionElement& fast, const juce::XmlElement& framework, const juce::String& path)
    {
        // The checks on tag and attributes are EXPECTs, so a difference is reported with its path
        // and the walk still goes on into the children.
        EXPECT_TRUE (fast.hasTagName (framework.getTagName().toRawUTF8())) << path;

        juce::StringArray fastAttributes, frameworkAttributes;

        // Each attribute becomes one name=value string, such as ID=280000. The arrays are compared
        // position by position, so a changed order fails just as a changed value does.
        for (const auto attribute : fast.getAttributes())
            fastAttributes.add (juce::String::fromUTF8 (attribute.name) + "=" + juce::String::fromUTF8 (attribute.value));

        for (int i = 0; i < framework.getNumAttributes(); ++i)
            frameworkAttributes.add (framework.getAttributeName (i) + "=" + framework.getAttributeValue (i));

        EXPECT_EQ (fastAttributes, frameworkAttributes) << path;

        std::vector<DefinitionElement> fastChildren;

        // An empty tag name marks a node of this tree that is not an element. Such nodes are left
        // out here, as text elements are on the framework's side, so the character data between
        // tags is not compared.
        for (const auto& child : fast.getChildren())
            if (! child.hasTagName (""))
                fastChildren.push_back (child);

        std::vector<const juce::XmlElement*> frameworkChildren;

        for (const auto* child : framework.getChildIterator())
            if (! child->isTextElement())
                frameworkChildren.push_back (child);

        // The loop below indexes both vectors with one counter, so the sizes must agree first. A
        // failed ASSERT returns from this call only; the calls further up carry on with the next
        // siblings.
        ASSERT_EQ (fastChildren.size(), frameworkChildren.size()) << path;

        // The path grows by tag and position, for example Doc/LIBRARY[0]/DEFINITION[3] for the
        // fourth element child of the first one. Positions count from 0 over element children
        // alone, text left out.
        for (size_t i = 0; i < fastChildren.size(); ++i)
            expectSameElements (fastChildren[i], *frameworkChildren[i],
                                path + "/" + frameworkChildren[i]->getTagName() + "[" + juce::String ((int) i) + "]");
    }

    //==============================================================================
    /** What a definition answers, as lines: loaded alike means described alike. */
    class DefinitionDescription
    {
    public:
        // Writes the common fields first, then the fields of each type the definition can be cast
        // to. The casts are separate ifs and not a chain, so a definition that is several of these
        // types gets the lines of each. Lines are told apart by position, so the order of the
        // blocks and of the add calls must be the same for both definitions compared, which holds
        // because one constructor describes both.
        explicit DefinitionDescription (const XObjectDefinition& definition)
        {
            add ("ID", definition.XgetID()).add ("NAME", definition.XgetName()).add ("DESC", definition.XgetDescription())
                .add ("HIDDEN", definition.XisHidden()).add ("CAT", definition.XgetCategory1() + "|" + definition.XgetCategory2())
                .add ("ZERO_ID", definition.XisZeroIDAllowed());

            if (auto* d = dynamic_cast<const XManufacturerDefinition*> (&definition))
                add ("MAKER", d->XgetManufacturer() + "|" + d->XgetOEM() + "|" + d->XgetRegion());

            if (auto* d = dynamic_cast<const XDragableDefinition*> (&definition))
                add ("DRAG", d->XgetImage() + "|" + d->XgetDragCursor() + "|" + d->XgetDragType())
                    .add ("ORDER", d->XgetDisplayOrder()).add ("LIMIT", d->XisLimitedObject()).add ("TOTAL", d->XgetTotalLimit());

            if (auto* d = dynamic_cast<const XConnectivityObjectDefinition*> (&definition))
                describeConnectivity (*d);

            if (auto* d = dynamic_cast<const XControlDefinition*> (&definition))
                add ("TEMPLATE", d->XgetTemplateName()).add ("DRAVIK_ONLY", d->XisDravikOnly());

            // An empty name marks a further value of the field named before it: a width of 4 and a
            // height of 2 give the lines SIZE=4 and =2.
            if (auto* d = dynamic_cast<const XMiniPanelDefinition*> (&definition))
                add ("SIZE", d->XgetWidth()).add ("", d->XgetHeight());

            if (auto* d = dynamic_cast<const XDSPModuleDefinition*> (&definition))
                describeModule (*d);

            if (auto* d = dynamic_cast<const XDeviceModelDefinition*> (&definition))
                describeModel (*d);

            if (auto* d = dynamic_cast<const XDeviceProcessorDefinition*> (&definition))
                describeProcessor (*d);

            if (auto* d = dynamic_cast<const XIOBoardDefinition*> (&definition))
                add ("FIXED", d->XisIOFixed()).add ("MASTER", d->XisMaster()).add ("CARD_MODULE", d->XgetCardModuleID())
                    .add ("POINTS", d->XgetMinimumPoints()).add ("", d->XgetNumPoints())
                    .add ("POINT_CHOICES", d->XgetPointCountChoices()).add ("", d->XgetPointCountTexts())
                    .add ("AFFILIATES", d->XgetAffiliatedCards()).add ("RATE", d->XgetSupportedRate())
                    .add ("ORDER_CODE", d->XgetOrderCode());

            if (auto* d = dynamic_cast<const XHalvoranDeviceDefinition*> (&definition))
                describeCompactDevice (*d);

            if (auto* d = dynamic_cast<const XDravikDeviceDefinition*> (&definition))
                describeRackDevice (*d);

            if (auto* d = dynamic_cast<const XGenericProtocolDefinition*> (&definition))
            {
                // The protocol definition writes all it holds.
                juce::MemoryOutputStream written;
                d->XexportXML (written);
                add ("PROTOCOL", written.toString());
            }
        }

        // Public because the tests compare it directly and describeParameter appends the lines of
        // a nested description to its own.
        juce::StringArray lines;

    private:
        // The other overloads end up here, so each add call appends exactly one line, and
        // returning the object is what allows the calls to be chained.
        DefinitionDescription& add (const char* name, const juce::String& value)   { lines.add (juce::String (name) + "=" + value); return *this; }
        // An unsigned int or a 64-bit value converts equally well to int and to bool, which makes
        // a call with one ambiguous. Such a getter needs an (int) cast at the call, as many of
        // those below have.
        DefinitionDescription& add (const char* name, int value)                   { return add (name, juce::String (value)); }
        // A plain character pointer would choose this overload rather than the one for strings,
        // because the built-in conversion to bool ranks above building a juce::String. Wrap
        // literals in juce::String before passing them as values.
        DefinitionDescription& add (const char* name, bool value)                  { return add (name, juce::String (value ? "true" : "false")); }
        DefinitionDescription& add (const char* name, const juce::Array<int>& values)
        {
            // The numbers 2, 4 and 8 are written as 2|4|8 on one line; an empty array still writes
            // its line, with nothing after the equals sign.
            juce::StringArray texts;

            for (auto value : values)
                texts.add (juce::String (value));

            return add (name, texts);
        }
        DefinitionDescription& add (const char* name, const juce::StringArray& texts) { return add (name, texts.joinIntoString ("|")); }

        // Takes fixed-size arrays of any length, as long as juce::String can be constructed from
        // the element type.
        template <typename Value, size_t size>
        DefinitionDescription& add (const char* name, const std::array<Value, size>& values)
        {
            juce::StringArray texts;

            for (auto value : values)
                texts.add (juce::String (value));

            return add (name, texts);
        }

        void describeConnectivity (const XConnectivityObjectDefinition& d)
        {
            // Point -1 stands for the count itself, so a combination with 2 points writes three
            // lines: IO=2, then the labels of points 0 and 1. Combinations without points write
            // nothing, which keeps the lists short.
            for (int group = 0; group < XDefinitionKeys::XnumConnectivityGroups; ++group)
                for (int type = 0; type < XDefinitionKeys::XnumConnectivityTypes; ++type)
                    for (int direction = 0; direction < XDefinitionKeys::XnumConnectivityDirections; ++direction)
                        if (const auto count = d.XgetIOCount (group, type, direction); count > 0)
                            for (int point = -1; point < count; ++point)
                                add ("IO", point < 0 ? juce::String (count) : d.XgetIOLabel (group, type, direction, point));

            for (int i = 0; i < XDefinitionKeys::XnumConnectivityTypes; ++i)
                add ("USED", d.XisGroupUsed (i)).add ("", d.XisIOTypeUsed (i)).add ("", d.XisDirectionUsed (i));

            add ("IN", d.XgetInputChannelChoices()).add ("", d.XgetInputChannelTexts())
                .add ("OUT", d.XgetOutputChannelChoices()).add ("", d.XgetOutputChannelTexts())
                .add ("OFFSET", d.XgetInputOutputOffset()).add ("PROPAGATE", d.XsupportsLabelPropagation());
        }

        void describeModule (const XDSPModuleDefinition& d)
        {
            add ("PROCESSORS", d.XgetSupportedProcessors() + "|" + d.XgetExcludedProcessors() + "|" + d.XgetExcludedSamplingRates())
                .add ("EXCLUSIVE", d.XgetExclusiveModuleIDs())
                .add ("FLAGS", d.XisObsolete()).add ("", d.XisSignalSource()).add ("", d.XisSignalOutput())
                .add ("", d.XusesAuxiliaryIndex()).add ("", d.XisMultiFrequency()).add ("", d.XisPhysicalIO())
                .add ("", d.XisNetworkIO()).add ("", d.XisExpanderNetworkIO()).add ("", d.XisPresettable())
                .add ("", d.XsupportsConfigurationExport())
                .add ("BANDS", d.XgetBandCounts()).add ("", d.XgetBandCountTexts())
                .add ("DELAYS", d.XgetDelayCounts()).add ("", d.XgetDelayCountTexts())
                .add ("PARAMETERS", d.XgetParameterIDs());

            // The family number is not written, so a line's place tells whose cost it is: each
            // family adds 14 lines starting with one named COST, and the second COST therefore
            // belongs to family 1.
            for (int family = 0; family < XDSPModuleDefinition::XnumDeviceFamilies; ++family)
            {
                const auto& cost = d.XgetCost (family);
                add ("COST", cost.perCoreLimit).add ("", cost.channelOnly).add ("", cost.mipsHardCoded)
                    .add ("", cost.mipsBase).add ("", cost.mipsFirstChannel).add ("", cost.mipsAdditionalChannel)
                    .add ("", cost.dataMemoryHardCoded).add ("", cost.singleMips).add ("", cost.singleMipsGroup)
                    .add ("", cost.singleDataMemoryGroup).add ("", cost.singleDataMemoryBase).add ("", cost.memoryBase)
                    .add ("", cost.memoryFirstChannel).add ("", cost.memoryAdditionalChannel);
            }

            // The keys themselves are already in the PARAMETERS line. A key whose lookup gives
            // null adds nothing here, so if only one of the two definitions can resolve it, the
            // lists differ in length and the comparison fails.
            for (auto key : d.XgetParameterIDs())
                if (auto* parameter = d.xfindParameterDefinitionByIndex (key))
                    describeParameter (*parameter);
        }

        void describeParameter (const XParameterDefinition& p)
        {
            // A nested description supplies the common fields of the parameter. The constructor
            // has no branch for XParameterDefinition, so the parameter's own fields are written
            // here and the two do not call each other in a circle.
            lines.addArray (DefinitionDescription (static_cast<const XObjectDefinition&> (p)).lines);

            juce::StringArray valueMap;

            // Each pair is folded into one text and the pairs are joined by add, so a map of 0 to
            // Off and 1 to On, with whole-number keys, reads MAP=0:Off|1:On. The order of
            // iteration counts in the comparison.
            for (const auto& [value, text] : p.XgetValueMap())
                valueMap.add (juce::String (value) + ":" + text);

            add ("VALUE", p.XgetValueType()).add ("", p.XgetDefaultValue().toString())
                .add ("RANGE", p.XgetMinimum()).add ("", p.XgetMaximum()).add ("", p.XgetStep())
                .add ("MAPPED", p.XisValueMapped()).add ("MODULE_TYPE", (int) p.XgetModuleType())
                .add ("UNIT", p.XgetUnit()).add ("PRECISION", (int) p.XgetPrecision()).add ("NO_READ", p.XisNoRead())
                .add ("FORMAT", p.XgetDisplayFormat()).add ("", p.XgetDisplayDecimals())
                .add ("CHOICES", p.XgetChoiceTexts()).add ("", p.XgetChoiceItemNumbers()).add ("MAP", valueMap)
                .add ("DUPLICATE", p.XgetDuplicatePolicy()).add ("PRESET", p.XisPresettable())
                .add ("CURRENT", p.XisCurrentValueParameter());

            // Only parameters of the DSP type have these fields; for others the description ends
            // with the lines above.
            if (auto* dsp = dynamic_cast<const XDSPParameterDefinition*> (&p))
                add ("MINI", dsp->XgetMiniControlType()).add ("MIC_PRE", dsp->XisMicPreParameter())
                    .add ("LOGIC_OUT", dsp->XisHardwareLogicOutParameter()).add ("THIRD_PARTY", dsp->XisThirdPartyToggle())
                    .add ("", dsp->XisThirdPartyIncrement()).add ("", (int) dsp->XgetThirdPartyType())
                    .add ("", (int) dsp->XgetThirdPartyStringType());
        }

        void describeModel (const XDeviceModelDefinition& d)
        {
            add ("MODELS", d.XgetModelNames()).add ("FIRMWARE", d.XgetCPUFirmware() + "|" + d.XgetAnalogFirmware() + "|" + d.XgetPanelFirmware())
                .add ("BOOT", (int) d.XgetBootID()).add ("PROXY", d.XgetProxyTypeID()).add ("VIEW", d.XgetNetworkViewTypeID());

            // One line per board type, in index order, so a value that has moved to another type
            // fails even if the set of values is unchanged.
            for (int cardType = 0; cardType < XDeviceModelDefinition::XnumIOBoardTypes; ++cardType)
                add ("BOARD", d.XgetIOBoardType (cardType));
        }

        void describeProcessor (const XDeviceProcessorDefinition& d)
        {
            add ("CORES", d.XgetNumDSPCores()).add ("MIPS", d.XgetMaxMips())
                .add ("IO", (int) d.XgetMaxAudioIO()).add ("", (int) d.XgetMaxNetworkIO()).add ("", (int) d.XgetMaxReservedIO())
                .add ("", (int) d.XgetMaxLogicIO()).add ("", (int) d.XgetMaxControlIO()).add ("", (int) d.XgetMaxTriggerIO())
                .add ("MODULES", (int) d.XgetHardwareModuleID()).add ("", (int) d.XgetHardwareModuleDefinition())
                .add ("", (int) d.XgetSystemModuleID()).add ("", (int) d.XgetSystemModuleDefinition())
                .add ("", (int) d.XgetCPUModuleID()).add ("", (int) d.XgetCPUModuleDefinition())
                .add ("RATES", d.XgetSamplingRates());

            for (int kind = 0; kind < XDeviceProcessorDefinition::XnumMemoryKinds; ++kind)
                add ("MEMORY", d.XgetMaxMemory (kind));
        }

        void describeCompactDevice (const XHalvoranDeviceDefinition& d)
        {
            // LINKED records only whether a device model is attached. Its address would say
            // nothing about likeness, since the definitions compared come from two managers that
            // were loaded separately.
            add ("PROCESSOR", d.XgetProcessorName()).add ("MODEL", d.XgetPhysicalModel()).add ("BOOT", (int) d.XgetBootID())
                .add ("COMPILE", d.XgetCompileType()).add ("CHILD", d.XgetChild())
                .add ("POINTS", (int) d.XgetNumInputs()).add ("", (int) d.XgetNumOutputs()).add ("", (int) d.XgetNumNetworkInputs())
                .add ("", (int) d.XgetNumNetworkOutputs()).add ("", (int) d.XgetNumLogicInputs()).add ("", (int) d.XgetNumLogicOutputs())
                .add ("MIPS", d.XgetMaxMips()).add ("MEMORY", d.XgetMaxMemory())
                .add ("IO", (int) d.XgetMaxIO()).add ("", (int) d.XgetMaxNetworkIO()).add ("", (int) d.XgetMaxReservedIO())
                .add ("", (int) d.XgetMaxLogicIO())
                .add ("MODULES", (int) d.XgetHardwareModuleID()).add ("", (int) d.XgetMaxHardwareChannels())
                .add ("", (int) d.XgetHardwareModuleDefinition()).add ("", d.XgetHardwarePanelName())
                .add ("", (int) d.XgetSystemModuleID()).add ("", (int) d.XgetMaxSystemChannels())
                .add ("", (int) d.XgetSystemModuleDefinition()).add ("", d.XgetSystemPanelName())
                .add ("", (int) d.XgetCPUModuleID()).add ("", (int) d.XgetMaxCPUChannels())
                .add ("", (int) d.XgetCPUModuleDefinition()).add ("", d.XgetCPUPanelName())
                .add ("DRAG", d.XgetDeviceChildDragType()).add ("BASE", d.XgetBaseName()).add ("FIRMWARE", d.XgetFirmwareType())
                .add ("CONTROL", d.XgetControlProtocol()).add ("DSP_TYPE", d.XgetDSPDeviceType())
                .add ("RATES", d.XgetSamplingRates()).add ("LINKED", d.XgetDeviceModelDefinition() != nullptr);

            // Flags are visited by number and cast back, which relies on their values running from
            // 0 to numFlags - 1 without gaps. A flag added within that range is compared with no
            // change here.
            for (int flag = 0; flag < DeviceDefinitionFields::numFlags; ++flag)
                add ("FLAG", d.XhasFlag ((DeviceFlag) flag));
        }

        void describeRackDevice (const XDravikDeviceDefinition& d)
        {
            // As with the compact device, links are written as present or not; here there are two,
            // one to the processor and one to the device model.
            add ("PROCESSOR", d.XgetProcessorName()).add ("SLOTS", d.XgetCardSlotCount()).add ("MASTER", d.XgetMasterCard())
                .add ("COMMON", d.XgetCommonSlotTypes()).add ("DANTE", d.XisDanteOptionAvailable())
                .add ("GPIO", d.XisNetworkGPIOAvailable()).add ("", d.XgetNetworkLogicCard()).add ("", d.XgetNetworkVoltageCard())
                .add ("HARDCODED", d.XhasHardcodedCards()).add ("", d.XgetHardcodedCardList())
                .add ("SERIES", d.XgetSeriesModels()).add ("MODEL", d.XgetPhysicalModel()).add ("BOOT", (int) d.XgetBootID())
                .add ("CHILD", d.XgetChild())
                .add ("POINTS", (int) d.XgetNumInputs()).add ("", (int) d.XgetNumOutputs()).add ("", (int) d.XgetNumNetworkInputs())
                .add ("", (int) d.XgetNumNetworkOutputs()).add ("", (int) d.XgetNumLogicInputs()).add ("", (int) d.XgetNumLogicOutputs())
                .add ("CHANNELS", (int) d.XgetMaxHardwareMicPreChannels()).add ("", (int) d.XgetMaxHardwareLogicOutChannels())
                .add ("", (int) d.XgetMaxHardwareChannels()).add ("", d.XgetHardwarePanelName())
                .add ("", (int) d.XgetMaxSystemChannels()).add ("", d.XgetSystemPanelName())
                .add ("", (int) d.XgetMaxCPUChannels()).add ("", (int) d.XgetMaxAnalogInputs())
                .add ("", (int) d.XgetMaxAnalogOutputs()).add ("", d.XgetCPUPanelName())
                .add ("DRAG", d.XgetDeviceChildDragType()).add ("BASE", d.XgetBaseName()).add ("FIRMWARE", d.XgetFirmwareType())
                .add ("CONTROL", d.XgetControlProtocol()).add ("DSP_TYPE", d.XgetDSPDeviceType())
                .add ("EXCLUDED", d.XgetExcludedProjectTypes())
                .add ("LINKED", d.XgetProcessorDefinition() != nullptr).add ("", d.XgetDeviceModelDefinition() != nullptr);

            for (int flag = 0; flag < DeviceDefinitionFields::numFlags; ++flag)
                add ("FLAG", d.XhasFlag ((DeviceFlag) flag));

            // Card options depend on slot and rate class together, hence the nested loops. The
            // fixed card and the slot types take the slot alone, so their lines repeat for each
            // rate class; that costs length but does not affect the comparison.
            for (int rateClass = 0; rateClass < XDravikDeviceDefinition::XnumRateClasses; ++rateClass)
            {
                add ("DANTE_CARDS", d.XgetDefaultDanteCard (rateClass)).add ("", d.XgetDanteOptionNames (rateClass))
                    .add ("", d.XgetDanteOptionDescriptions (rateClass)).add ("", d.XgetDanteOptionCodes (rateClass));

                for (int slot = 0; slot < XDravikDeviceDefinition::XnumCardSlots; ++slot)
                    add ("SLOT", d.XgetFixedCard (slot)).add ("", d.XgetSlotTypes (slot))
                        .add ("", d.XgetCardOptionNames (slot, rateClass)).add ("", d.XgetCardOptionDescriptions (slot, rateClass))
                        .add ("", d.XgetCardOptionCodes (slot, rateClass));
            }
        }
    };

    // Works on its own copy, so the caller's list keeps its order. Duplicates stay in, which means
    // that an identifier listed twice on one side and once on the other still counts as a
    // difference.
    juce::Array<int> sorted (juce::Array<int> values)
    {
        values.sort();
        return values;
    }
}

//==============================================================================
TEST (DefinitionDocument, EveryShippedDocumentIsReadFastAndGivesTheFrameworksElements)
{
    for (const auto& document : Manager::XgetLibraryDocuments())
    {
        // One text goes to both parsers, so a difference can only come from the reading. The null
        // checks below stop the whole test at the first document that either side refuses, since
        // both trees are dereferenced right after.
        const auto text = shippedText (document.resourceName);
        const auto parsed = DefinitionDocument::parse (text);
        const auto framework = XUtility::parseXmlText (text);

        ASSERT_NE (parsed, nullptr) << document.resourceName;
        ASSERT_NE (framework, nullptr) << document.resourceName;
        expectSameElements (parsed->getDocumentElement(), *framework, document.resourceName);

        // The next test leans on this: if parse accepted the text with the declaration, both
        // managers there could be using the same parser and their agreement would prove nothing.
        EXPECT_EQ (DefinitionDocument::parse (routedToTheFramework (text)), nullptr) << document.resourceName;
    }
}

TEST (DefinitionLibraryManager, TheShippedDefinitionsLoadAlikeThroughEitherParser)
{
    // Constructed ahead of the source and both managers, and therefore destroyed after them.
    XSettingsSandbox sandbox;
    const FrameworkRoutedDocuments routed;
    // The first manager uses its default source and the second the one that adds the declaration.
    // That source is declared earlier, so it is still alive for as long as the second manager is.
    Manager fast, framework (routed);

    // This asks only for equal results; two loads that fail alike would pass here. The count at
    // the end of the test is what rules that out.
    EXPECT_EQ (fast.XloadDefinitionLibraries(), framework.XloadDefinitionLibraries());
    int compared = 0;

    for (int kind = 0; kind < Manager::XnumLibraryKinds; ++kind)
    {
        // Both lists are sorted because the order in which identifiers are listed is not part of
        // what has to match.
        const auto identifiers = sorted (fast.XgetLibraryDefinitionList (kind));
        compared += identifiers.size();
        // The lookups below use identifiers from the first manager for both, so the test stops
        // here if the two sets are not the same.
        ASSERT_EQ (identifiers, sorted (framework.XgetLibraryDefinitionList (kind))) << "kind " << kind;

        for (auto identifier : identifiers)
        {
            const auto* loaded = fast.XgetDefinition (identifier);
            const auto* expected = framework.XgetDefinition (identifier);
            ASSERT_NE (loaded, nullptr);
            ASSERT_NE (expected, nullptr);
            // Through a dereferenced pointer typeid gives the object's real class. This catches
            // two classes that the description cannot tell apart because it has no block for what
            // sets them apart.
            EXPECT_EQ (typeid (*loaded), typeid (*expected)) << identifier;
            EXPECT_EQ (DefinitionDescription (*loaded).lines, DefinitionDescription (*expected).lines) << identifier;
        }
    }

    // Guards against a pass over empty lists, where the loops would compare nothing. At least 101
    // identifiers must have been compared.
    EXPECT_GT (compared, 100);
}

TEST (DefinitionLibrary, DamagedDocumentsAreRefusedAsTheFrameworkRefusesThem)
{
    // A well-formed definition, used in many of the cases so that the damage around it is the only
    // reason for a refusal.
    const juce::String definition = "<DEFINITION ID=\"280000\" NAME=\"Point\"/>";
    // The tags are balanced, 300 opened and 300 closed, so the depth alone is what has to be
    // refused.
    const juce::String deep = juce::String::repeatedString ("<A>", 300) + juce::String::repeatedString ("</A>", 300);

    // The framework's reading is the expectation; where the two parsers differ the
    // document must go the framework's way.
    struct Case { const char* name; juce::String text; };
    // Each text breaks one thing. With unmatched quotes, for instance, the ID value runs on to the
    // next quote and becomes "280000 NAME=", which leaves Point standing bare behind it.
    const Case cases[] =
    {
        { "empty", "" },
        { "white space only", " \n\t " },
        { "cut short", makeLibraryDocument (definition).dropLastCharacters (20) },
        { "unmatched quotes", makeLibraryDocument ("<DEFINITION ID=\"280000 NAME=\"Point\"/>") },
        { "attribute without a value", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME/>") },
        { "attribute without quotes", makeLibraryDocument ("<DEFINITION ID=280000 NAME=\"Point\"/>") },
        { "unterminated comment", makeLibraryDocument (definition + "<!-- open") },
        { "unterminated CDATA", makeLibraryDocument (definition + "<![CDATA[ open") },
        { "text before the root", "text<TAVRIN><LIBRARY>" + definition + "</LIBRARY></TAVRIN>" },
        { "entity without its semicolon", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"a &amp b\"/>") },
        { "character reference without digits", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"&#;\"/>") },
        { "entity declaration", "<!DOCTYPE TAVRIN [<!ENTITY e \"x\">]><TAVRIN><LIBRARY>" + definition + "</LIBRARY></TAVRIN>" },
        { "nested too deep", makeLibraryDocument (definition + deep) },
        { "processing instruction inside", makeLibraryDocument (definition + "<?pi x?>") },
        { "no markup", "TAVRIN" },
        { "header never closed", "<?xml version=\"1.0\" <TAVRIN><LIBRARY>" + definition + "</LIBRARY></TAVRIN>" },
    };

    for (const auto& c : cases)
    {
        juce::String parseError;
        // Confirms that the case belongs in this table and collects the framework's error text,
        // which the expected log message below is built from. A new case that the framework
        // accepts stops the test here.
        ASSERT_EQ (XUtility::parseXmlText (c.text, &parseError), nullptr) << c.name << ": the framework takes it";

        XFixtureDocumentSource source;
        source.setDocument ("Doc_xml", c.text);
        // A new library for each case, so that the check for an empty list cannot be upset by an
        // earlier load.
        XIODefinitionLibrary library;
        // Has to exist before the load, whose message it is to catch, and goes out of scope with
        // the case, so messages do not pile up from one case to the next.
        const XLogCapture log (1);

        EXPECT_FALSE (library.XloadLibraryXML ("Doc_xml", source)) << c.name;
        // Comparing with an array of one string demands exactly one message. The text is matched
        // letter for letter, including the spelling of its prefix and the absence of a blank
        // before the resource name.
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML from resource:"
                                                         "Doc_xml *** Error : " + parseError)) << c.name;
        // Several texts hold a complete definition 280000 ahead of the damage, such as the one
        // with the unterminated comment. A refused document must not leave that definition behind
        // in the library.
        EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty()) << c.name;
    }
}

TEST (DefinitionLibrary, WhereTheParsersDifferTheFrameworksReadingIsKept)
{
    XFixtureDocumentSource source;
    // Puts the text under the one resource name and loads it from there. The library comes from
    // the caller, so its contents can be examined after the load.
    const auto load = [&source] (const juce::String& text, XIODefinitionLibrary& library)
    {
        source.setDocument ("Doc_xml", text);
        return library.XloadLibraryXML ("Doc_xml", source);
    };

    // Each loads as the framework reads it, though the faster parser would not
    // take it or would read it otherwise.
    struct Case { const char* name; juce::String text; juce::String expectedName; };
    // The expected names follow the framework's lenient reading: &#x41; is hexadecimal 41, which
    // is 65 and so the letter A, while the unknown a&point; loses its ampersand and semicolon and
    // becomes apoint.
    const Case cases[] =
    {
        { "entity in capitals", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"a&AMP;b\"/>"), "a&b" },
        { "hexadecimal reference", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"&#x41;\"/>"), "A" },
        { "unknown entity", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"a&point;\"/>"), "apoint" },
        { "end tag of another name", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"P\"></OTHER>"), "P" },
        { "attributes without a blank between", makeLibraryDocument ("<DEFINITION ID=\"280000\"NAME=\"Q\"/>"), "Q" },
        { "trailing markup after the root", makeLibraryDocument ("<DEFINITION ID=\"280000\" NAME=\"R\"/>") + "</X>", "R" },
    };

    for (const auto& c : cases)
    {
        const auto framework = XUtility::parseXmlText (c.text);
        ASSERT_NE (framework, nullptr) << c.name;
        // Both lookups are used without a null check, so each text in the table must contain a
        // LIBRARY with a DEFINITION directly inside it.
        const auto* frameworkDefinition = framework->getChildByName ("LIBRARY")->getChildByName ("DEFINITION");
        // Holds the table to the framework's actual reading, so that the name checked in the
        // library further down is proven and not merely assumed.
        ASSERT_EQ (frameworkDefinition->getStringAttribute ("NAME"), c.expectedName) << c.name;
        // Null is the refusal that leaves the document to the framework. If parse began to accept
        // one of these texts, the library could take its reading from there instead.
        EXPECT_EQ (DefinitionDocument::parse (c.text), nullptr) << c.name;

        XIODefinitionLibrary library;
        EXPECT_TRUE (load (c.text, library)) << c.name;
        // The next line dereferences the result of the same lookup, so a definition that was not
        // loaded has to end the test here.
        ASSERT_NE (library.XfindDefinitionByID (280000), nullptr) << c.name;
        EXPECT_EQ (library.XfindDefinitionByID (280000)->XgetName(), c.expectedName) << c.name;
    }

    // Unlike a damaged document, one that parses but yields no definitions counts as loaded: the
    // call returns true, logs a message and leaves the list empty. A true result therefore does
    // not promise any definitions.
    XIODefinitionLibrary library;
    const XLogCapture log (2);
    // The juce::String in the middle is needed because two plain literals cannot be joined with a
    // plus sign.
    EXPECT_TRUE (load ("<OTHER><LIBRARY>" + juce::String ("<DEFINITION ID=\"1\"/>") + "</LIBRARY></OTHER>", library));
    EXPECT_TRUE (log.hasMessage ("XObjectDeifnitionLibrary->XloadLibraryXML: Empty library, no definition foundDoc_xml"));
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());
}
