#pragma once

#include <juce_core/juce_core.h>

/**
    The fixed choice lists and names the user interface reads: field data
    types of generic-protocol messages, CAN panel layouts, spreadsheet
    templates, scheduler choices, graph-widget scale labels and frequency
    axis, physical pin letter codes. The component library's categories are
    in XComponentCategoryTable.

    Every list is built on first use and never changes; texts are exactly as
    shown to the user, trailing or leading blanks included. Any thread may
    read them once built; build them on the message thread.
*/
namespace XGUIConstantTables
{
    //==============================================================================
    /** The data types of a message field, in code order, and their codes. */
    const juce::StringArray& getFieldDataTypeNames();
    const juce::Array<int>& getFieldDataTypeCodes();

    /** The two types of a field that only holds bytes or text, and their codes. */
    const juce::StringArray& getShortFieldDataTypeNames();
    const juce::Array<int>& getShortFieldDataTypeCodes();

    /** The extra choice of the short list: a checksum field. */
    inline const char* const checkSumText = "CheckSum";
    constexpr int checkSumCode = 100;

    /** The choice item id of a data-type code: the code plus 1 (item ids start at 1). */
    constexpr int getDataTypeItemID (int code) noexcept      { return code + 1; }

    //==============================================================================
    /** The CAN panel layouts and, at the same index, the embedded template of each. */
    const juce::StringArray& getCANPanelLayoutNames();
    const juce::StringArray& getCANPanelTemplateResources();

    //==============================================================================
    // Embedded spreadsheet templates and the temporary file names of their writers.
    inline const char* const thirdPartySpreadsheetTemplate = "ThirdParty_Excel_xlsx";
    inline const char* const thirdPartySpreadsheetTemporary = "ThirdParty_Excel_temp";
    inline const char* const billOfMaterialTemplate = "BOM_Excel_xlsx";
    inline const char* const billOfMaterialTemporary = "BOM_Excel_temp";

    //==============================================================================
    // Scheduler choices; all but the recurrence end with "N/A".
    const juce::StringArray& getSchedulerYears();
    const juce::StringArray& getSchedulerMonths();
    const juce::StringArray& getSchedulerDays();
    const juce::StringArray& getSchedulerHours();
    const juce::StringArray& getSchedulerMinutes();
    const juce::StringArray& getSchedulerRecurrences();

    //==============================================================================
    /** The graph widget's scale labels above 0 dB (ending with "  0dB") and below it. */
    const juce::StringArray& getGraphUpperScaleLabels();
    const juce::StringArray& getGraphLowerScaleLabels();

    /** The graph's frequency axis, 20 Hz to 20 kHz, in base-10 logarithms. */
    struct FrequencyAxis
    {
        double logHighest, logLowest, decades;
    };

    const FrequencyAxis& getGraphFrequencyAxis();

    //==============================================================================
    // The letters that name a physical pin's signal kind.
    inline const char* const audioPinCode = "A";
    inline const char* const logicPinCode = "G";
    inline const char* const controlPinCode = "GC";

    /** The extension of the images the image writer saves. */
    inline const char* const imageFileExtension = ".png";
}
