/*
 * Joins three preference screens into one tabbed dialog and saves their shared settings record on
 * "Done". Whether a tab is changed or the dialog is about to be shown, refreshTab makes the
 * matching screen read the record again. The screens, their scroll windows and the button are
 * members, which the tabbed base class outlives, so the destructor takes them apart explicitly.
 */
#include "app/XConsolePreferenceDialog.h"

#include "app/PreferenceScreenLook.h"
#include "foundation/XSystemSettings.h"

namespace
{
    enum Row { generalRow = 214, doneRow = 219, debugInfoRow = 379, lookAndFeelRow = 412 };
}

XConsolePreferenceDialog::XConsolePreferenceDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    generalWindow.setViewedComponent (&generalScreen, false);
    editingWindow.setViewedComponent (&editingScreen, false);
    debugWindow.setViewedComponent (&debugScreen, false);

    // The tabs show the windows but never own them.
    using PreferenceScreenLook::text;
    addTab (text (generalRow), backgroundColour, &generalWindow, false);
    // The order of these calls gives the tabs their indices, which must match generalTab,
    // editingTab and debugTab.
    addTab (text (lookAndFeelRow), backgroundColour, &editingWindow, false);
    addTab (text (debugInfoRow), backgroundColour, &debugWindow, false);

    doneButton.setButtonText (text (doneRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    setSize (580, 420);
}

XConsolePreferenceDialog::~XConsolePreferenceDialog()
{
    doneButton.removeListener (this);
    // Must run while the windows still exist, since the base class is destroyed after them.
    clearTabs();

    for (auto* window : { &generalWindow, &editingWindow, &debugWindow })
        window->setViewedComponent (nullptr, false);
}

void XConsolePreferenceDialog::XrefreshCurrentTab()
{
    refreshTab (getCurrentTabIndex());
}

void XConsolePreferenceDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    refreshTab (newCurrentTabIndex);
}

void XConsolePreferenceDialog::refreshTab (int index)
{
    switch (index)
    {
        case generalTab: generalScreen.XshowSettings(); break;
        case editingTab: editingScreen.XshowSettings(); break;
        case debugTab:   debugScreen.XshowSettings(); break;
        // Covers the index -1 of a tab bar with nothing selected.
        default: break;
    }
}

void XConsolePreferenceDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}

void XConsolePreferenceDialog::resized()
{
    // Goes first because the base class sets the bounds of the tab contents, which the loop below
    // then resizes.
    juce::TabbedComponent::resized();

    const auto width = getWidth() - 4;
    const auto height = getHeight();
    // Never below 430, so a narrower dialog scrolls sideways; at 450 both branches give 430, and
    // the default 580 gives 576 - 20 = 556.
    const auto screenWidth = width < 450 ? 430 : width - 20;

    for (auto* window : { &generalWindow, &editingWindow, &debugWindow })
    {
        window->setSize (width, height - 79);

        if (auto* screen = window->getViewedComponent())
            screen->setSize (screenWidth, screen->getHeight());
    }

    doneButton.setBounds ((width - 70) / 2, height - 49, 70, 30);
}

void XConsolePreferenceDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    auto& settings = XSystemSettings::XgetSystemSettings();

    // A failed save keeps the mark, so the shutdown tries again.
    if (settings.changed)
        settings.XsaveSettings();

    XendDialog (*this, 0);
}
