#include "XDefinitionCatalogueLint.h"

#include "foundation/XEmbeddedResources.h"
#include "foundation/XXmlFileHeader.h"
#include "model/DeviceDefinitionFields.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XTypeIdentifiers.h"

#include <map>
#include <set>

namespace A = XDefinitionXMLNames::Attributes;
namespace E = XDefinitionXMLNames::Elements;
using Manager = XDefinitionLibraryManager;

namespace
{
    /** The document whose opening comment comes before its declaration. */
    constexpr const char* processorDocument = "TavrinDeviceProcessorConf_xml";

    /** Control-logic modules all name this icon, which is no resource of ours. */
    constexpr const char* pinnedControlLogicImage = "comp_tavrin.png";

    /** An OEM text that marks a definition for every edition, and the brand a
        rebadged definition may name. */
    constexpr const char* everyEdition = "OEM_ALL";
    constexpr const char* rebadgeBrand = "Brenn";

    /** The first and last identifier of the reserved runs the device-model and
        protocol documents use. */
    constexpr int firstDeviceModelID = 240000, lastDeviceModelID = 240040;
    constexpr int firstProtocolID = 2000000, lastProtocolID = 2000036;

    /** A control-logic module outside the factory's table: the hardware module's
        control-logic twin. */
    constexpr int hardwareControlLogicModuleID = 850000;

    const juce::StringArray& getFlagNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray result;

            for (const auto* key : { &A::hidden, &A::limitedObject, &A::supportPropagate, &A::inputs1To64,
                                     &A::inputs2To64, &A::outputs1To64, &A::dravikOnly, &A::noRead, &A::mapStrings,
                                     &A::nonCurrentValue, &A::noPreset, &A::micPreParameter,
                                     &A::hardwareLogicOutParameter, &A::thirdPartyToggle, &A::thirdPartyIncrement,
                                     &A::obsolete, &A::signalSource, &A::signalOutput, &A::usesAuxiliary,
                                     &A::multiFrequency, &A::physicalIO, &A::networkIO, &A::expanderNetworkIO,
                                     &A::supportExportConfig, &A::channelOnly, &A::mipsHardCoded,
                                     &A::dataMemoryHardCoded, &A::singleMips, &A::ioFixed, &A::master,
                                     &A::cardSlotsConfigurable, &A::danteOptionAvailable, &A::networkGPIOAvailable,
                                     &A::custom })
                result.add (key->name);

            for (int flag = 0; flag < DeviceDefinitionFields::numFlags; ++flag)
                result.add (DeviceDefinitionFields::getFlagName ((DeviceFlag) flag));

            for (const auto& key : XDefinitionKeys::XgetInputFlagKeys())      result.add (key);
            for (const auto& key : XDefinitionKeys::XgetOutputFlagKeys())     result.add (key);
            for (const auto& key : XDefinitionKeys::XgetFrequencyFlagKeys())  result.add (key);
            for (const auto& key : XDefinitionKeys::XgetDelayFlagKeys())      result.add (key);

            return result;
        }();

        return names;
    }

    const juce::StringArray& getTokenListNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray result;

            for (const auto* key : { &A::exclusiveModuleIDs, &A::singleDataMemoryBase, &A::memoryBase,
                                     &A::memoryFirstChannel, &A::memoryAdditionalChannel, &A::hardcodedCards,
                                     &A::seriesModels, &A::commonSlotTypes, &A::danteType, &A::danteDefaultType,
                                     &A::maxMemory, &A::sampleRates, &A::affiliates })
                result.add (key->name);

            for (int slot = 0; slot < 24; ++slot)
                result.add (A::slotTypesPrefix + juce::String (slot));

            return result;
        }();

        return names;
    }

    bool isDecimal (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789");
    }

    /** Whether the identifier belongs in a library of the kind. */
    bool fitsKind (int identifier, int kind)
    {
        using F = XObjectFamily;
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (identifier);
        const auto family = XTypeIdentifiers::XgetObjectFamily (identifier);
        const auto isReserved = row != nullptr && row->kind == XTypeIdentifierKind::reserved;

        switch (kind)
        {
            case Manager::XkindIO:                  return family == F::ioPoint;
            case Manager::XkindLink:                return family == F::link;
            case Manager::XkindDeviceModel:         return isReserved && juce::isPositiveAndNotGreaterThan (identifier - firstDeviceModelID, lastDeviceModelID - firstDeviceModelID);
            case Manager::XkindProcessor:           return row != nullptr && row->kind == XTypeIdentifierKind::dspProcessor;
            case Manager::XkindIOBoard:             return family == F::deviceIOCard;
            case Manager::XkindControl:
            case Manager::XkindThirdPartyControl:
            case Manager::XkindGenericControl:      return family == F::panelControl || family == F::drawingItem;
            case Manager::XkindContainer:           return family == F::container || family == F::projectRecord
                                                        || family == F::moduleRecord || family == F::editingAttributes;
            case Manager::XkindEditor:              return family == F::editorOrDisplay;
            case Manager::XkindMiniPanel:           return family == F::container;
            case Manager::XkindDSP:                 return family == F::dspModule;
            case Manager::XkindCTL:                 return family == F::controlLogicBlock || identifier == hardwareControlLogicModuleID;
            case Manager::XkindSystemComponent:     return family == F::systemComponent || family == F::drawingItem;
            case Manager::XkindHalvoranDevice:
            case Manager::XkindDravikDevice:        return family == F::projectDevice;
            case Manager::XkindGenericProtocol:     return isReserved && juce::isPositiveAndNotGreaterThan (identifier - firstProtocolID, lastProtocolID - firstProtocolID);
            default:                                return false;
        }
    }

    /** Checks one document at a time, remembering what later documents must not repeat. */
    class Linter
    {
    public:
        explicit Linter (const XDefinitionCatalogueLint::ResourceCheck& check) : resourceExists (check) {}

        void lintDocument (const XDefinitionCatalogueLint::Document& document)
        {
            current = &document;

            if (! checkFrame())
                return;

            juce::XmlDocument parser (juce::String::fromUTF8 (document.bytes.data(), (int) document.bytes.size()));
            const auto root = parser.getDocumentElement();

            if (root == nullptr)
                return report ("does not parse: " + parser.getLastParseError());

            if (! checkRoot (*root))
                return;

            int position = 0;

            for (auto* definition : root->getChildByName (E::library)->getChildIterator())
                if (definition->hasTagName (E::definition))
                    lintDefinition (*definition, ++position);
        }

        void lintAcrossLibraries()
        {
            for (const auto& [name, where] : dravikNames)
                if (dspNames.count (name) != 0)
                    breaches.add (where + ": NAME \"" + name + "\" is also the NAME of a DSP module");
        }

        juce::StringArray breaches;

    private:
        void report (const juce::String& text)
        {
            breaches.add (current->resourceName + ": " + text);
        }

        /** Reports a breach that ends the checks of the document. */
        bool refuse (const juce::String& text)
        {
            report (text);
            return false;
        }

        bool checkFrame()
        {
            const auto& bytes = current->bytes;

            for (size_t i = 0; i < bytes.size(); ++i)
                if ((unsigned char) bytes[i] >= 0x80)
                    return refuse ("not plain ASCII (byte " + juce::String ((int) i) + ")");

            const std::string declaration = XUtility::XXmlFrame::declaration;
            auto start = bytes.cbegin();

            if (current->resourceName == processorDocument)
            {
                const auto commentEnd = bytes.find ("-->");

                if (bytes.rfind ("<!--", 0) != 0 || commentEnd == std::string::npos)
                    return refuse ("must open with a comment before the declaration");

                start += (std::ptrdiff_t) (commentEnd + 3);

                while (start != bytes.cend() && (*start == '\n' || *start == '\r'))
                    ++start;
            }

            if (std::string (start, bytes.cend()).rfind (declaration, 0) != 0)
                return refuse ("the declaration is not first");

            return true;
        }

        bool checkRoot (const juce::XmlElement& root)
        {
            if (! root.hasTagName (XUtility::XXmlFrame::rootTag))
                return refuse ("the root is " + root.getTagName() + ", not TAVRIN");

            const auto* header = root.getChildByName (XUtility::XXmlFrame::headerTag);

            if (header == nullptr || header->getStringAttribute (XUtility::XXmlFrame::typeAttribute) != "4")
                return refuse ("no TAVRIN_HEADER of XML_TYPE \"4\"");

            int libraries = 0;

            for (auto* child : root.getChildIterator())
                if (child->hasTagName (E::library))
                    ++libraries;

            if (libraries != 1)
                return refuse (juce::String (libraries) + " LIBRARY elements, not one");

            return true;
        }

        void lintDefinition (const juce::XmlElement& definition, int position)
        {
            const auto idText = definition.getStringAttribute (A::id.name);
            const auto kind = current->kind;
            juce::String where = "DEFINITION #" + juce::String (position);

            if (! definition.hasAttribute (A::id.name))
                report (where + ": ID absent");
            else if (! isDecimal (idText))
                report (where + ": ID \"" + idText + "\" is not decimal");
            else if (idText.getIntValue() == 0)
                report (where + ": ID 0");
            else
                where = "ID " + idText;

            const auto identifier = idText.getIntValue();
            const auto name = definition.getStringAttribute (A::name.name);
            const auto qualified = current->resourceName + ": " + where;

            if (where.startsWith ("ID "))
            {
                if (const auto [earlier, added] = identifiers.emplace (identifier, current->resourceName); ! added)
                    report (where + ": also in " + earlier->second);

                if (! fitsKind (identifier, kind))
                    report (where + ": not an identifier of library kind " + juce::String (kind));
            }

            if (! names[kind].insert (name).second)
                report (where + ": NAME \"" + name + "\" twice in library kind " + juce::String (kind));

            if (kind == Manager::XkindDSP)
                dspNames.insert (name);

            if (kind == Manager::XkindDravikDevice)
                dravikNames.emplace (name, qualified);

            if ((kind == Manager::XkindDSP || kind == Manager::XkindCTL) && ! isModuleName (name))
                report (where + ": NAME \"" + name + "\" is not 8 characters of A-Z, a-z, 0-9 and _");

            checkCategories (definition, where);
            checkOEM (definition, where);
            checkImage (definition, where);
            checkValues (definition, where);
        }

        static bool isModuleName (const juce::String& name)
        {
            return name.length() == 8
                && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
        }

        void checkCategories (const juce::XmlElement& definition, const juce::String& where)
        {
            for (const auto* key : { &A::category1, &A::category2 })
            {
                const auto value = definition.getStringAttribute (key->name);

                if (definition.hasAttribute (key->name) && ! XDefinitionCatalogueLint::getCategoryKeys().contains (value))
                    report (where + ": " + key->name + " \"" + value + "\" is no category key");
            }
        }

        void checkOEM (const juce::XmlElement& definition, const juce::String& where)
        {
            const auto oem = definition.getStringAttribute (A::oem.name);

            if (oem.isNotEmpty() && oem != everyEdition && ! oem.contains (rebadgeBrand))
                report (where + ": OEM \"" + oem + "\" is neither " + everyEdition + " nor names " + rebadgeBrand);
        }

        void checkImage (const juce::XmlElement& definition, const juce::String& where)
        {
            const auto image = definition.getStringAttribute (A::image.name);

            if (image.isEmpty() || (current->kind == Manager::XkindCTL && image == pinnedControlLogicImage))
                return;

            if (! resourceExists (image))
                report (where + ": IMAGE \"" + image + "\" names no resource");
        }

        /** Flags and token lists, in the definition and in every element inside it. */
        void checkValues (const juce::XmlElement& element, const juce::String& where)
        {
            const auto prefix = element.hasTagName (E::definition) ? juce::String() : element.getTagName() + " ";

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto name = element.getAttributeName (i);
                const auto value = element.getAttributeValue (i);
                const auto looksLikeFlag = value.equalsIgnoreCase ("TRUE") || value.equalsIgnoreCase ("FALSE");

                if ((looksLikeFlag || getFlagNames().contains (name)) && value != "TRUE" && value != "FALSE")
                    report (where + ": " + prefix + "flag " + name + "=\"" + value + "\" is not TRUE or FALSE");

                if (getTokenListNames().contains (name) && value.containsChar (','))
                    report (where + ": " + prefix + name + "=\"" + value + "\" separates its tokens with commas");
            }

            for (auto* child : element.getChildIterator())
                checkValues (*child, where);
        }

        const XDefinitionCatalogueLint::ResourceCheck& resourceExists;
        const XDefinitionCatalogueLint::Document* current = nullptr;
        std::map<int, juce::String> identifiers;
        std::map<int, std::set<juce::String>> names;
        std::set<juce::String> dspNames;
        std::multimap<juce::String, juce::String> dravikNames;
    };
}

//==============================================================================
const juce::StringArray& XDefinitionCatalogueLint::getCategoryKeys()
{
    // In the component library's order; VESKO and LENNA_RUSK are the two
    // product lines that sort with the maker's own series.
    static const juce::StringArray keys {
        "Tavrin", "DRAVIK", "VESKO", "TAVRIN_IO", "HALVORAN", "ZUV", "KIV", "LENNA_RUSK", "PROCESSOR",
        "AUDIO_PROCESSOR", "VIDEO_PROCESSOR", "DANTE_INTERFACE", "MIXING_DEVICE", "AMPLIFIER", "MIC", "SPEAKER",
        "MEDIA_CENTER", "CONTROL", "NETWORK", "CONFERENCING", "SPECIAL_PURPOSE", "SIGNALS", "AUDIO_METERS", "DELAYS",
        "EQUALIZERS", "FILTERS", "MIXERS", "DYNAMICS", "GENERATORS", "LOGICS", "CONTROLS", "SLIDERS", "TOGGLES",
        "METERS", "DIALS", "3RD_PARTY_CONTROL", "CTL_NETWORKIO", "CTL_LOGICS", "CTL_PERCENTS", "CTL_NUMERICS",
        "CTL_BINARYS", "CTL_CONVERTORS", "CTL_FEEDBACK", "CTL_UI", "CTL_SCRIPT", "USER_DEFINED", "DRAWING_ELEMENTS",
        "IMAGE_ELEMENTS", "OTHERS", "HIDDEN"
    };

    return keys;
}

std::vector<XDefinitionCatalogueLint::Document> XDefinitionCatalogueLint::getShippedDocuments()
{
    std::vector<Document> documents;

    for (const auto& entry : Manager::XgetLibraryDocuments())
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (entry.resourceName, size);
        documents.push_back ({ entry.resourceName, entry.kind, data != nullptr ? std::string (data, (size_t) size) : std::string() });
    }

    return documents;
}

juce::StringArray XDefinitionCatalogueLint::lint (const std::vector<Document>& documents, const ResourceCheck& resourceExists)
{
    Linter linter (resourceExists);

    for (const auto& document : documents)
        linter.lintDocument (document);

    linter.lintAcrossLibraries();
    return linter.breaches;
}

juce::StringArray XDefinitionCatalogueLint::lint (const std::vector<Document>& documents)
{
    return lint (documents, [] (const juce::String& resourceName)
    {
        std::int32_t size = 0;
        return XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size) != nullptr;
    });
}
