/*
 * Supplies neutral defaults for the table model and the cell callbacks, so a subclass overrides
 * just what it needs; until then edits are refused and the table stays empty.
 */
#include "gui/widgets/XBaseTableScreen.h"

XBaseTableScreen::XBaseTableScreen() = default;

bool XBaseTableScreen::XcellTextChanged (int, int, const juce::String&) { return false; }
bool XBaseTableScreen::XcellComboChanged (int, int, int)                { return false; }
bool XBaseTableScreen::XcellButtonClicked (int, int, int)               { return false; }

int XBaseTableScreen::getNumRows() { return 0; }

void XBaseTableScreen::paintRowBackground (juce::Graphics&, int, int, int, bool) {}
void XBaseTableScreen::paintCell (juce::Graphics&, int, int, int, int, bool) {}
