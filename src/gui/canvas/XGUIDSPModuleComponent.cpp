/*
 * Paints a DSP module's block and carries edits from the canvas to its model. The model is found
 * by a cast at each use and may be absent, so the methods test for null before they touch it. A
 * preset is stored in two steps: the choice goes to the listeners as a request, and
 * XcopyValueToPreset() writes to the model when the editor answers. A change of the coefficient
 * property starts a chain of question, file choice, loading and one undoable edit, which stops at
 * the first refusal.
 */
#include "gui/canvas/XGUIDSPModuleComponent.h"

#include "containers/XProjectContainer.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "schematic/XDSPModuleComponent.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour validFill { 0xFF555555 };
    const juce::Colour invalidFill { 0xB35A0A0A };

    /** The largest coefficient index of each FIR size. */
    constexpr std::array<int, 12> firSizeTable { 48, 127, 255, 383, 511, 639, 767, 1023, 2047, 3071, 4095, 4095 };

    enum MessageRow
    {
        reloadQuestionRow = 405,
        reloadQuestionEndRow = 406,
        cannotSaveRow = 407,
        coefficientsImportedRow = 408
    };

    constexpr int chooseCoefficientFileRow = 847;

    juce::String message (int row)      { return XUtility::XgetMessageText (row); }
}

XGUIDSPModuleComponent::XGUIDSPModuleComponent (XComponent* dataModel)
    : XGUIModuleConnectivityComponent (dataModel)
{
    setBaseMinimumSize (100, 50);
    maximumWidth = 300;
    maximumHeight = 400;
}

XGUIDSPModuleComponent::~XGUIDSPModuleComponent()
{
    // Keeps a late answer of the new-preset dialog from reaching a destroyed block.
    XModalDialogResultListener::XremoveListener (this);
}

XDSPModuleComponent* XGUIDSPModuleComponent::getDSPModel() const
{
    return dynamic_cast<XDSPModuleComponent*> (XgetDataModel());
}

void XGUIDSPModuleComponent::XobjectInitialize()
{
    // The flag is cleared first and the grey set last, so a subclass must call keepFillColour()
    // and choose its own fill after this method has returned.
    fixedFillColour = false;
    XGUIModuleConnectivityComponent::XobjectInitialize();
    setLabelColour (juce::Colours::white);
    setBorderColour (juce::Colours::black);
    setFillColour (validFill);
}

void XGUIDSPModuleComponent::XobtainDataFromModel()
{
    XGUIModuleConnectivityComponent::XobtainDataFromModel();

    if (auto* module = getDSPModel())
        dspType = module->XgetDSPType();
}

void XGUIDSPModuleComponent::paint (juce::Graphics& g)
{
    // Validity is asked at each paint, so a repaint is enough to show a changed check result. A
    // missing DSP model counts as valid.
    if (! fixedFillColour)
    {
        auto* module = getDSPModel();
        setFillColour (module == nullptr || module->isValid() ? validFill : invalidFill);
    }

    XGUIModuleConnectivityComponent::paint (g);

    if (XgetOperatingMode() == 0 && isMarked())
    {
        g.setColour (juce::Colours::white);
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
        g.setColour (juce::Colours::red);
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

//==============================================================================
bool XGUIDSPModuleComponent::XcopyValueToPreset (juce::uint16 presetIndex)
{
    auto* module = getDSPModel();

    if (module == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogDebug, "XGUIDSPModuleComponent->XcopyValueToPreset: Invalid data model");
        return false;
    }

    return module->XsetCurrentValueToPreset (presetIndex);
}

bool XGUIDSPModuleComponent::XremovePreset (juce::uint16 presetIndex)
{
    auto* module = getDSPModel();

    if (module == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogDebug, "XGUIDSPModuleComponent->XremovePreset: Invalid data model");
        return false;
    }

    if (presetIndex < XModulePreset::numStoredPresets)
        module->XremovePreset (presetIndex);

    return true;
}

void XGUIDSPModuleComponent::XmodalDialogResultCallback (int resultID, int value)
{
    // Done before the tests, so that the registration also ends when the result is of another kind
    // or no preset was made.
    XModalDialogResultListener::XremoveListener (this);

    // The dialog answers -1 when it made no preset.
    if (resultID == newPresetResult && value >= 0 && value < XModulePreset::numStoredPresets)
        callListeners ([value] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (value); });
}

//==============================================================================
bool XGUIDSPModuleComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool result = XGUIModuleConnectivityComponent::XsetPropertyValue (propertyNumber, value);

    // The new value plays no part in the loading, and the answer stays that of the base even if
    // the user cancels or the file fails.
    if (propertyNumber == loadCoefficientsProperty)
        if (auto* module = getDSPModel())
            loadFIRCoefficients (*module);

    return result;
}

void XGUIDSPModuleComponent::loadFIRCoefficients (XDSPModuleComponent& module)
{
    // The module's frequency count serves here as the index of its FIR size.
    const int sizeIndex = module.getFrequencyCount();

    // A size read from a file may name no entry of the table.
    if (sizeIndex < 0 || sizeIndex >= (int) firSizeTable.size())
        return;

    // The table holds the highest index, so one more gives the count: size 1 allows 127 + 1 = 128
    // taps.
    const int maximumTaps = firSizeTable[(size_t) sizeIndex] + 1;

    if (! XshowQuestionOkCancelBox (message (reloadQuestionRow) + juce::String (maximumTaps)
                                    + message (reloadQuestionEndRow)))
        return;

    const auto file = chooseFileToOpen (XUtility::XgetGUIText (chooseCoefficientFileRow),
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*");

    if (file == juce::File())
        return;

    juce::MemoryBlock coefficients;
    juce::String errorText;

    if (! XUtility::XloadFIRCoefficientsFile (file, coefficients, maximumTaps, errorText))
    {
        XshowWarningOkCancelBox (errorText);
        return;
    }

    // Taken before the move below hands the block's memory over; 512 bytes, at 4 per float, are
    // 128 coefficients.
    const auto count = (int) (coefficients.getSize() / sizeof (float));
    bool stored = false;
    // The flag starts false and is set inside the edit, so a model that refuses the data ends in
    // the warning.
    applyUndoableModelEdit ([&] { stored = module.XsetModuleDataBlock (juce::var (std::move (coefficients))); });

    if (stored)
        XshowInformationBox (message (coefficientsImportedRow) + juce::String (count));
    else
        XshowWarningOkCancelBox (message (cannotSaveRow));
}
