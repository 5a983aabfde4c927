/*
 * Lists the parameter values a project stores under one preset, one table row per entry.
 * XsetPreset collects the entries and refreshes the table, which then calls back into this class
 * as its model for the row count, the row backgrounds and the cells. Cell text is worked out on
 * demand from an entry and the one before it, so the order of the entries affects what is shown.
 */
#include "gui/dialogs/XConsolePresetDetailScreen.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XProjectContainer.h"
#include "foundation/XLog.h"
#include "schematic/XModulePresetValue.h"
#include "text/XTextTables.h"

namespace
{
    const juce::Colour lineGrey { 0xff808080 };
    const juce::Colour selectedRow { 0xffadd8e6 };
    const juce::Colour oddRow { 0xffeeeeee };

    constexpr int notApplicableTextRow = 551;
    // Channel values from this one up are shown as not applicable.
    constexpr int noChannel = 255;

    struct Column { int id; int textRow; int width; };

    // Sets the initial order, heading and width of the columns. paintCell accepts IDs from
    // deviceColumn to valueColumn, so a further column needs an ID in that range, and a case in
    // getCellText, to show text.
    constexpr Column columns[] =
    {
        { XConsolePresetDetailScreen::deviceColumn, 546, 180 },
        { XConsolePresetDetailScreen::moduleColumn, 547, 180 },
        { XConsolePresetDetailScreen::channelColumn, 548, 60 },
        { XConsolePresetDetailScreen::bandColumn, 549, 60 },
        { XConsolePresetDetailScreen::parameterColumn, 550, 100 },
        { XConsolePresetDetailScreen::valueColumn, 563, 120 },
    };

    constexpr int minimumColumnWidth = 40;

    // Stored indexes count from 0 and are shown from 1, so index 0 reads "1".
    juce::String oneBasedOrNotApplicable (int index, bool applies)
    {
        return applies ? juce::String (index + 1) : XUtility::XgetGUIText (notApplicableTextRow);
    }
}

XConsolePresetDetailScreen::XConsolePresetDetailScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, lineGrey);
    table.setOutlineThickness (1);

    // The sortable flag is left out: sorting would upset the blanking of repeated names, which
    // depends on neighbouring rows.
    const auto columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                     | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;

    // The -1 sets no maximum width.
    for (const auto& column : columns)
        table.getHeader().addColumn (XUtility::XgetGUIText (column.textRow), column.id, column.width,
                                     minimumColumnWidth, -1, columnFlags);

    addAndMakeVisible (table);
    setSize (740, 530);
}

XConsolePresetDetailScreen::~XConsolePresetDetailScreen()
{
    table.setModel (nullptr);
}

void XConsolePresetDetailScreen::XsetPreset (XProjectContainer* projectToShow, int presetNumber)
{
    project = projectToShow;
    // Emptied even when there is no project, so the table does not go on showing the previous
    // preset.
    entries.clear();

    if (project != nullptr)
        project->XcollectPresetParameters (entries, presetNumber);

    // updateContent makes the table ask for the row count again; the repaint covers a new preset
    // with equally many rows but other values.
    table.updateContent();
    table.repaint();
}

// Blanks a device or module name that repeats the row above, so groups stand out. Rows A/M1, A/M1,
// A/M2, B/M2 show the devices A, blank, blank, B and the modules M1, blank, M2, M2.
juce::String XConsolePresetDetailScreen::getCellText (int row, int columnId) const
{
    // The array's index operator gives null for a row outside the list, which yields an empty
    // text.
    auto* entry = entries[row];

    if (entry == nullptr)
        return {};

    const auto& fields = entry->getExportFields();
    const auto* previous = row > 0 ? &entries.getUnchecked (row - 1)->getExportFields() : nullptr;
    const bool newDevice = previous == nullptr || previous->ownerText != fields.ownerText;

    switch (columnId)
    {
        case deviceColumn:      return newDevice ? fields.ownerText : juce::String();
        // newDevice is true whenever previous is null, so testing it first protects the
        // dereference. It also repeats the module name under a new device, even if the name is
        // unchanged.
        case moduleColumn:      return newDevice || previous->dataText != fields.dataText ? fields.dataText : juce::String();
        case channelColumn:     return oneBasedOrNotApplicable (fields.channel, fields.channel < noChannel);
        // A negative value means no band applies; 0 is shown as "1".
        case bandColumn:        return oneBasedOrNotApplicable (fields.aux, fields.aux >= 0);
        case parameterColumn:   return fields.parameterName;
        case valueColumn:       return fields.displayText;
        default:                return {};
    }
}

int XConsolePresetDetailScreen::getNumRows()
{
    return entries.size();
}

void XConsolePresetDetailScreen::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    // Selection wins over the stripes. Rows 1, 3, 5 and so on get the grey, while even rows keep
    // the table's own background.
    if (rowIsSelected)
        g.fillAll (selectedRow);
    else if (rowNumber % 2 == 1)
        g.fillAll (oddRow);
}

void XConsolePresetDetailScreen::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // Draws the bottom and right edges of the cell, which together form the grid. This comes
    // before the checks, so a rejected cell still has its lines.
    g.setColour (lineGrey);
    g.fillRect (0, height - 1, width, 1);
    g.fillRect (width - 1, 0, 1, height);

    if (entries[rowNumber] == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XConsolePresetDetailScreen::paintCell: Invalid row number");
        return;
    }

    if (columnId < deviceColumn || columnId > valueColumn)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XConsolePresetDetailScreen::paintCell: Invalid Column ID");
        return;
    }

    g.setColour (juce::Colours::black);
    TextFitting::draw (g, getCellText (rowNumber, columnId), { 2, 0, width - 4, height }, juce::Justification::centredLeft);
}

void XConsolePresetDetailScreen::resized()
{
    table.setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}
