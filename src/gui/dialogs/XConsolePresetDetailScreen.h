#pragma once

#include "gui/widgets/XBaseTableScreen.h"

class XModulePresetValue;
class XProjectContainer;

/**
    A read-only table of every DSP parameter value one project preset stores,
    over all DSP devices of the project: device, module, input channel,
    channel or band, parameter and value, sorted by the project's walk. A
    device name is shown only on the first of its rows, a module name on the
    first row of each module.

    The table points at the values the modules' presets own: the list is
    valid while the project is unchanged, which holds while the modal details
    dialog is open, and is rebuilt by every XsetPreset. Columns can be
    resized, moved and hidden (they stay so for later presets), not sorted.

    Owned by XConsolePresetDetailDialog. Message thread only.
*/
class XConsolePresetDetailScreen : public XBaseTableScreen
{
public:
    enum ColumnIds
    {
        deviceColumn = 1,
        moduleColumn,
        channelColumn,
        bandColumn,
        parameterColumn,
        valueColumn
    };

    XConsolePresetDetailScreen();
    ~XConsolePresetDetailScreen() override;

    /** Keeps the project (null: an empty table) and lists what its DSP
        devices store under the preset number. */
    void XsetPreset (XProjectContainer* project, int presetNumber);

    /** The text a cell shows; empty for rows and columns outside the table. */
    juce::String getCellText (int row, int columnId) const;

    juce::TableListBox& getTable() noexcept      { return table; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void resized() override;

private:
    XProjectContainer* project = nullptr;
    juce::Array<XModulePresetValue*> entries;
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePresetDetailScreen)
};
